// The stand-in product's package as the build makes it: it installs through
// the package tool onto a fresh machine with every kind in its folder, and
// the installer carries exactly these bytes as its package resource.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/res_trailer.h"
#include "platform/res_file.h"
#include "platform/resources.h"
#include "platform/security.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuildDirectory;
using testing_support::ProgramResult;
using testing_support::RunProgram;

const std::wstring kInstallFolder = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7";
const std::wstring kSampleFolder = L"Carpentix Examples";
const std::wstring kTemporaryFolder = L"C:\\Users\\Public\\quillon_{0}";
// The grant a shared data folder receives: Users, full control, inherited.
const std::wstring kUsersGrant = L"(A;OICI;FA;;;BU)";

struct ListedEntry {
    std::uint32_t kind = 0;
    std::uint64_t size = 0;
    std::wstring destination;
    std::wstring source;
};

struct Listing {
    std::uint64_t dataOffset = 0;
    std::vector<ListedEntry> entries;
};

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Fields(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
    return fields;
}

std::optional<Listing> ParseListing(const std::string& out) {
    const std::vector<std::string> lines = Lines(out);
    if (lines.size() < 2 || !lines[0].starts_with("dataOffset ")) return std::nullopt;
    Listing listing;
    listing.dataOffset = std::stoull(lines[0].substr(11));
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i], '\t');
        if (f.size() != 5) return std::nullopt;
        listing.entries.push_back({static_cast<std::uint32_t>(std::stoul(f[0])), std::stoull(f[1]),
                                   platform::Utf8ToWide(f[3]), platform::Utf8ToWide(f[4])});
    }
    return listing;
}

std::wstring ShellFolder(int csidl) {
    wchar_t path[platform::MAX_PATH] = {};
    EXPECT_EQ(platform::SHGetFolderPathW(nullptr, csidl, nullptr, platform::SHGFP_TYPE_CURRENT, path), platform::S_OK);
    return path;
}

std::wstring Dacl(const std::wstring& path) {
    platform::DWORD needed = 0;
    platform::GetFileSecurityW(path.c_str(), platform::DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<platform::BYTE> descriptor(needed);
    if (needed == 0 || !platform::GetFileSecurityW(path.c_str(), platform::DACL_SECURITY_INFORMATION,
                                                   descriptor.data(), needed, &needed)) {
        return L"(unreadable)";
    }
    return platform::DaclToSddl(descriptor.data());
}

// The file version a program's version resource gives, as a.b.c.d.
std::string FileVersion(const std::wstring& path) {
    const platform::DWORD size = platform::GetFileVersionInfoSizeW(path.c_str(), nullptr);
    std::vector<std::byte> block(size);
    std::span<const std::byte> value;
    platform::UINT length = 0;
    if (size == 0 || !platform::GetFileVersionInfoW(path.c_str(), 0, size, block.data()) ||
        !platform::VerQueryValueW(block, L"\\", &value, &length) || value.size() < sizeof(platform::VS_FIXEDFILEINFO)) {
        return {};
    }
    platform::VS_FIXEDFILEINFO info{};
    std::copy_n(value.begin(), sizeof info, reinterpret_cast<std::byte*>(&info));
    return std::to_string(info.dwFileVersionMS >> 16) + "." + std::to_string(info.dwFileVersionMS & 0xFFFF) + "." +
           std::to_string(info.dwFileVersionLS >> 16) + "." + std::to_string(info.dwFileVersionLS & 0xFFFF);
}

class StandInPackageTest : public testing_support::MachineTest {
protected:
    static fs::path package() { return BuildDirectory() / "product" / "Carpentix.package"; }

    ProgramResult pkgtool(const std::vector<std::string>& args) const {
        return RunProgram(BuildDirectory() / "tools" / "pkgtool", args);
    }

    // Where an entry must land on this machine.
    std::wstring ExpectedTarget(const ListedEntry& entry) const {
        const std::map<std::wstring, std::wstring> folders{
            {L"<InstallPath>", kInstallFolder},
            {L"<CommonData>", ShellFolder(platform::CSIDL_COMMON_APPDATA)},
            {L"<UserData>", ShellFolder(platform::CSIDL_APPDATA)},
            {L"<SamplePath>", ShellFolder(platform::CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\" + kSampleFolder},
            {L"<Temporary>", kTemporaryFolder},
        };
        const std::size_t macroEnd = entry.destination.find(L'>');
        const auto folder = folders.find(entry.destination.substr(0, macroEnd + 1));
        if (macroEnd == std::wstring::npos || folder == folders.end()) return L"(no such macro)";
        const std::wstring fileName = entry.source.substr(entry.source.find_last_of(L'\\') + 1);
        return folder->second + entry.destination.substr(macroEnd + 1) + L"\\" + fileName;
    }
};

TEST_F(StandInPackageTest, EveryKindLandsInItsFolder) {
    const auto listed = pkgtool({"list", package().string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    const auto listing = ParseListing(listed.out);
    ASSERT_TRUE(listing) << listed.out;

    const auto result = pkgtool({"extract", package().string(), platform::WideToUtf8(kInstallFolder),
                                 platform::WideToUtf8(kSampleFolder), platform::WideToUtf8(kTemporaryFolder)});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;

    std::vector<bool> kindsSeen(6, false);
    std::uint64_t total = listing->dataOffset;
    for (const ListedEntry& entry : listing->entries) {
        const std::wstring target = ExpectedTarget(entry);
        const fs::path file = host(target);
        EXPECT_TRUE(fs::is_regular_file(file)) << platform::WideToUtf8(target);
        if (fs::is_regular_file(file)) {
            EXPECT_EQ(fs::file_size(file), entry.size) << platform::WideToUtf8(target);
        }
        EXPECT_NE(result.out.find("file_end " + platform::WideToUtf8(target) + "\n"), std::string::npos);
        if (entry.kind < kindsSeen.size()) kindsSeen[entry.kind] = true;
        total += entry.size;
    }
    for (std::size_t kind = 0; kind < kindsSeen.size(); ++kind) EXPECT_TRUE(kindsSeen[kind]) << "kind " << kind;

    // A large package still prints about one progress line per percent,
    // starting at the directory's end and ending at the total.
    std::vector<std::string> progress;
    for (const std::string& line : Lines(result.out)) {
        if (line.starts_with("progress ")) progress.push_back(line);
    }
    const std::string totalText = std::to_string(total);
    ASSERT_FALSE(progress.empty());
    EXPECT_LE(progress.size(), 103u);
    EXPECT_EQ(progress.front(), "progress " + std::to_string(listing->dataOffset) + " " + totalText);
    EXPECT_EQ(progress.back(), "progress " + totalText + " " + totalText);
    EXPECT_EQ(Lines(result.out).back(), "finish " + std::to_string(fs::file_size(package())) + " " + totalText);
}

TEST_F(StandInPackageTest, SharedDataFoldersGetTheUsersGrantAndTheUsersOwnDoNot) {
    const auto result = pkgtool({"extract", package().string(), platform::WideToUtf8(kInstallFolder),
                                 platform::WideToUtf8(kSampleFolder), platform::WideToUtf8(kTemporaryFolder)});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;

    const std::wstring commonData = ShellFolder(platform::CSIDL_COMMON_APPDATA);
    const std::wstring samples = ShellFolder(platform::CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\" + kSampleFolder;
    for (const std::wstring& folder : {commonData + L"\\Quillon", commonData + L"\\Quillon\\Carpentix 7", samples}) {
        EXPECT_NE(Dacl(folder).find(kUsersGrant), std::wstring::npos)
            << platform::WideToUtf8(folder) << ": " << platform::WideToUtf8(Dacl(folder));
    }
    for (const std::wstring& folder : {ShellFolder(platform::CSIDL_APPDATA) + L"\\Quillon\\Carpentix 7",
                                       commonData, kInstallFolder}) {
        EXPECT_EQ(Dacl(folder).find(kUsersGrant), std::wstring::npos)
            << platform::WideToUtf8(folder) << ": " << platform::WideToUtf8(Dacl(folder));
    }
}

// The main program and the uninstaller the package places are the programs
// the build made, with the product's version, not stand-ins of them.
TEST_F(StandInPackageTest, TheProgramsInstalledAreTheRealOnes) {
    const auto result = pkgtool({"extract", package().string(), platform::WideToUtf8(kInstallFolder)});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    for (const std::string program : {"Carpentix.exe", "Uninstall.exe"}) {
        const std::wstring installed = kInstallFolder + L"\\" + platform::Utf8ToWide(program);
        const std::string built = ReadBytes(BuildDirectory() / "product" / program);
        ASSERT_FALSE(built.empty()) << program;
        EXPECT_TRUE(readFile(installed) == built) << program;
        EXPECT_EQ(FileVersion(installed), "7.10.16.1") << program;
    }
}

TEST_F(StandInPackageTest, TheRuntimeSetupExtractedIsTheRealLibrary) {
    const auto result = pkgtool({"extract", package().string(), platform::WideToUtf8(kInstallFolder),
                                 platform::WideToUtf8(kSampleFolder), platform::WideToUtf8(kTemporaryFolder)});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    const std::string built = ReadBytes(BuildDirectory() / "product" / "DSetup.dll");
    ASSERT_FALSE(built.empty());
    EXPECT_TRUE(readFile(kTemporaryFolder + L"\\DSetup.dll") == built);
}

TEST(StandInPackageResourceTest, TheInstallerCarriesThePackageAsResource260Id134) {
    const std::string installer = ReadBytes(BuildDirectory() / "InstallCarpentix7.10p");
    const std::string package = ReadBytes(BuildDirectory() / "product" / "Carpentix.package");
    ASSERT_GE(installer.size(), platform::posix::kTrailerSize);
    ASSERT_FALSE(package.empty());
    const std::span<const std::byte> file(reinterpret_cast<const std::byte*>(installer.data()), installer.size());
    const auto location =
        platform::posix::FindResInTrailer(file.last(platform::posix::kTrailerSize), installer.size());
    ASSERT_TRUE(location);
    const platform::ResFile res = platform::ParseResFile(
        file.subspan(static_cast<std::size_t>(location->offset), static_cast<std::size_t>(location->length)));
    const auto found = std::find_if(res.entries.begin(), res.entries.end(), [](const platform::ResourceEntry& e) {
        return e.type == platform::ResourceName(260) && e.name == platform::ResourceName(134);
    });
    ASSERT_NE(found, res.entries.end());
    EXPECT_EQ(found->language, platform::LANG_NEUTRAL);
    EXPECT_TRUE(std::equal(found->data.begin(), found->data.end(),
                           reinterpret_cast<const std::byte*>(package.data()),
                           reinterpret_cast<const std::byte*>(package.data()) + package.size()) &&
                found->data.size() == package.size());
}

}  // namespace
