// Texts between the wizard (wide strings with the "\r\n" line breaks of
// Windows texts) and Qt (QString with "\n").
#pragma once

#include <QString>

#include <string>

namespace ui {

inline QString ToQt(const std::wstring& text) { return QString::fromStdWString(text); }

inline QString TextToQt(const std::wstring& text) {
    QString result = ToQt(text);
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QChar(u'\r'), QChar(u'\n'));
    return result;
}

// What a control shows, with Windows line breaks.
inline std::wstring TextFromQt(QString text) {
    text.replace(QChar(u'\n'), QStringLiteral("\r\n"));
    return text.toStdWString();
}

}  // namespace ui
