#include "tools/resstamp/lib/res_writer.h"

#include "tools/resstamp/lib/byte_writer.h"

#include "platform/res_file.h"
#include "platform/text.h"

namespace resbuilder {

namespace {

// windres marks every resource MOVEABLE | PURE | DISCARDABLE.
constexpr std::uint16_t kMemoryFlags = 0x1030;

void PutName(std::vector<std::byte>& out, const platform::ResourceName& name) {
    if (name.IsNumber()) {
        PutWord(out, 0xFFFF);
        PutWord(out, name.id);
        return;
    }
    const auto text = platform::WideToUtf16LeBytes(name.name, true);
    out.insert(out.end(), text.begin(), text.end());
}

void PutEntry(std::vector<std::byte>& out, const platform::ResourceName& type, const platform::ResourceName& name,
              platform::LANGID language, std::span<const std::byte> data) {
    std::vector<std::byte> names;
    PutName(names, type);
    PutName(names, name);
    PadToDword(names);
    // DataSize, HeaderSize, names, DataVersion, MemoryFlags, LanguageId,
    // Version, Characteristics.
    const auto headerSize = static_cast<std::uint32_t>(8 + names.size() + 16);
    PutDword(out, static_cast<std::uint32_t>(data.size()));
    PutDword(out, headerSize);
    out.insert(out.end(), names.begin(), names.end());
    PutDword(out, 0);
    PutWord(out, kMemoryFlags);
    PutWord(out, language);
    PutDword(out, 0);
    PutDword(out, 0);
    out.insert(out.end(), data.begin(), data.end());
    PadToDword(out);
}

}  // namespace

std::vector<std::byte> WriteRes(const std::vector<ResEntry>& entries) {
    std::vector<std::byte> out;
    // The empty leading entry: numbers 0 as type and name, memory flags 0.
    PutDword(out, 0);
    PutDword(out, 32);
    for (int field = 0; field < 2; ++field) {
        PutWord(out, 0xFFFF);
        PutWord(out, 0);
    }
    out.resize(32, std::byte{0});
    for (const auto& entry : entries) PutEntry(out, entry.type, entry.name, entry.language, entry.data);
    return out;
}

std::vector<ResEntry> ReadRes(const std::vector<std::byte>& res) {
    const platform::ResFile file = platform::ParseResFile(res);
    if (!file.complete) return {};
    std::vector<ResEntry> entries;
    entries.reserve(file.entries.size());
    for (const auto& entry : file.entries) {
        entries.push_back({entry.type, entry.name, entry.language, {entry.data.begin(), entry.data.end()}});
    }
    return entries;
}

std::vector<std::byte> StringBundle(const std::vector<std::wstring>& texts) {
    std::vector<std::byte> out;
    for (std::size_t i = 0; i < 16; ++i) {
        const auto text = i < texts.size() ? platform::WideToUtf16LeBytes(texts[i], false) : std::vector<std::byte>();
        PutWord(out, static_cast<std::uint16_t>(text.size() / 2));
        out.insert(out.end(), text.begin(), text.end());
    }
    return out;
}

std::vector<ResEntry> StringTable(const std::map<unsigned, std::wstring>& texts, platform::LANGID language) {
    std::map<unsigned, std::vector<std::wstring>> bundles;
    for (const auto& [id, text] : texts) {
        auto& bundle = bundles[id / 16 + 1];
        bundle.resize(16);
        bundle[id % 16] = text;
    }
    std::vector<ResEntry> entries;
    for (const auto& [bundle, bundleTexts] : bundles) {
        entries.push_back({platform::RT_STRING, static_cast<platform::WORD>(bundle), language, StringBundle(bundleTexts)});
    }
    return entries;
}

}  // namespace resbuilder
