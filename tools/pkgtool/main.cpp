// The package tool: builds packages from manifests and inspects, verifies and
// extracts them as the installer does.
//
//   pkgtool build MANIFEST OUTPUT
//   pkgtool list PACKAGE
//   pkgtool verify PACKAGE
//   pkgtool extract PACKAGE INSTALLFOLDER [SAMPLEFOLDER [TEMPORARYFOLDER]]
//
// "extract" works on the machine named by INSTALLER_MACHINE; the folders are
// Windows paths there. It prints one line per notification of the reader:
//   start | file_begin KIND TARGET | file_end TARGET | progress POSITION TOTAL
//   | finish COMPRESSED TOTAL | error CODE PATH
// with progress thinned to about one line per percent. CODE is "1:%08X" for
// a system error, "2:%08X" for a C library error number, the number itself
// for the package reader's own errors, and 7 for anything else.
// Exit codes: 0 success, 1 failure, 2 wrong arguments.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <type_traits>
#include <variant>
#include <vector>

#include "package/compress_error.h"
#include "package/error_code_text.h"
#include "package/package_reader.h"
#include "platform/library_search.h"
#include "platform/text.h"
#include "tools/pkgtool/lib/header_reader.h"
#include "tools/pkgtool/lib/package_builder.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kWrongArguments = 2;

int Usage() {
    std::cerr << "usage: pkgtool build MANIFEST OUTPUT\n"
                 "       pkgtool list PACKAGE\n"
                 "       pkgtool verify PACKAGE\n"
                 "       pkgtool extract PACKAGE INSTALLFOLDER [SAMPLEFOLDER [TEMPORARYFOLDER]]\n";
    return kWrongArguments;
}

int Fail(const std::string& message) {
    std::cerr << "pkgtool: " << message << "\n";
    return kFailure;
}

std::string Hex8(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

std::string Utf8(const std::wstring& text) { return platform::WideToUtf8(text); }

// One line of the extraction's report, flushed at once: a reader following
// the output, or one left after the tool was killed, sees every line so far.
void PrintLine(const std::string& line) { std::cout << line << '\n' << std::flush; }

int Build(const std::string& manifest, const std::string& output) {
    std::string error;
    if (!pkgwriter::BuildPackageFile(manifest, output, &error)) return Fail(error);
    return kSuccess;
}

int List(const std::string& packagePath) {
    std::ifstream in(packagePath, std::ios::binary);
    if (!in) return Fail(packagePath + ": cannot open");
    std::string error;
    const auto header = pkgwriter::ReadPackageHeader(in, &error);
    if (!header) return Fail(packagePath + ": " + error);
    std::cout << "dataOffset " << header->dataOffset << "\n";
    std::cout << "entryCount " << header->entries.size() << "\n";
    for (const auto& entry : header->entries) {
        std::cout << entry.kind << "\t" << entry.size << "\t" << Hex8(entry.crc32) << "\t" << Utf8(entry.destination)
                  << "\t" << Utf8(entry.source) << "\n";
    }
    return kSuccess;
}

int Verify(const std::string& packagePath) {
    std::ifstream in(packagePath, std::ios::binary);
    if (!in) return Fail(packagePath + ": cannot open");
    if (!package::VerifyPackage(in)) return Fail(packagePath + ": damaged package");
    return kSuccess;
}

// Progress lines: the first, then one whenever the whole percentage changes,
// and the last one before the extraction ends, so a large package prints
// about a hundred lines however many chunks it has.
class ProgressPrinter {
public:
    void Report(std::uint64_t position, std::uint64_t total) {
        const int percent = total == 0 ? 100 : static_cast<int>(static_cast<double>(position) * 100.0 / static_cast<double>(total));
        if (printedAny_ && percent == lastPercent_) {
            pending_ = Line{position, total};
            return;
        }
        Print(Line{position, total});
        lastPercent_ = percent;
    }
    void Flush() {
        if (pending_) Print(*pending_);
    }

private:
    struct Line {
        std::uint64_t position;
        std::uint64_t total;
    };
    void Print(const Line& line) {
        PrintLine("progress " + std::to_string(line.position) + " " + std::to_string(line.total));
        printedAny_ = true;
        pending_.reset();
    }

    bool printedAny_ = false;
    int lastPercent_ = -1;
    std::optional<Line> pending_;
};

// The installer's order at `start`: prove the package intact by
// decompressing it once, then go back to its first byte for the real pass.
void VerifyAtStart(std::istream& package) {
    if (!package::VerifyPackage(package)) {
        throw std::system_error(package::make_error_code(package::compress_errc::damaged_package));
    }
    package.clear();
    package.seekg(0);
}

class ExtractionPrinter {
public:
    explicit ExtractionPrinter(std::istream& package) : package_(package) {}

    package::notification::result operator()(const package::notification& n) {
        std::visit([this](const auto& alternative) { On(alternative); }, n.value());
        return package::notification::proceed;
    }

    void PrintError(const std::error_code& code, const std::wstring& path) {
        if (errorPrinted_) return;
        progress_.Flush();
        PrintLine("error " + Utf8(package::ErrorCodeText(code)) + " " + Utf8(path));
        errorPrinted_ = true;
    }

private:
    using N = package::notification;
    void On(const N::start&) {
        PrintLine("start");
        VerifyAtStart(package_);
    }
    void On(const N::finish& f) {
        progress_.Flush();
        PrintLine("finish " + std::to_string(f.compressed) + " " + std::to_string(f.total));
    }
    void On(const N::file_begin& b) {
        PrintLine("file_begin " + std::to_string(b.entry.kind) + " " + Utf8(b.entry.targetPath));
    }
    void On(const N::file_end& e) { PrintLine("file_end " + Utf8(e.entry.targetPath)); }
    void On(const N::progress& p) { progress_.Report(p.position, p.total); }
    void On(const N::error& e) { PrintError(e.code, e.path); }

    std::istream& package_;
    ProgressPrinter progress_;
    bool errorPrinted_ = false;
};

int Extract(const std::vector<std::string>& args) {
    const std::string& packagePath = args[0];
    std::ifstream in(packagePath, std::ios::binary);
    if (!in) return Fail(packagePath + ": cannot open");
    auto folder = [&args](std::size_t i) { return i < args.size() ? platform::Utf8ToWide(args[i]) : std::wstring(); };
    ExtractionPrinter printer(in);
    bool extracted = false;
    try {
        extracted = package::ExtractAll(in, {folder(1), folder(2), folder(3)},
                                        [&printer](const package::notification& n) { return printer(n); });
    } catch (const std::system_error& e) {
        // A failure raised at `start` that the reader let through.
        printer.PrintError(e.code(), {});
    } catch (const std::exception&) {
        printer.PrintError(package::make_error_code(package::compress_errc::unexpected_error), {});
    }
    // A failure always ends with an error line, even one the reader did not report.
    if (!extracted) printer.PrintError(package::make_error_code(package::compress_errc::unexpected_error), {});
    std::cout.flush();
    return extracted ? kSuccess : kFailure;
}

}  // namespace

int main(int argc, char** argv) {
    platform::LimitLibrarySearchToSystemFolder();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (args.empty()) return Usage();
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    try {
        if (command == "build" && rest.size() == 2) return Build(rest[0], rest[1]);
        if (command == "list" && rest.size() == 1) return List(rest[0]);
        if (command == "verify" && rest.size() == 1) return Verify(rest[0]);
        if (command == "extract" && rest.size() >= 2 && rest.size() <= 4) return Extract(rest);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return Usage();
}
