// A program file that carries its resources behind a trailer, read as the
// layer reads another program's resources: arbitrary bytes as the file,
// loaded as a data file, then its package, strings and version looked up.
// Nothing may crash or read outside the file; a resource found lies inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/throwaway_machine.h"
#include "platform/posix/hostpath.h"
#include "platform/resources.h"

namespace {

constexpr const wchar_t* kProgram = L"C:\\Fuzz\\Program.exe";

void Look(platform::HMODULE module, const platform::ResourceName& name, const platform::ResourceName& type,
          std::size_t fileSize) {
    const platform::HRSRC found = platform::FindResourceW(module, name, type);
    if (found == nullptr) return;
    const auto bytes = platform::ResourceBytes(module, found);
    if (bytes.size() > fileSize || platform::SizeofResource(module, found) != bytes.size()) std::abort();
    volatile std::byte sink{};
    for (const std::byte b : bytes) sink = b;  // every byte must be readable
    (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::UseThrowawayMachine("trailer-fuzz");
    std::filesystem::create_directories(platform::posix::ToHostPath(L"C:\\Fuzz").path);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(platform::posix::ToHostPath(kProgram).path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const platform::HMODULE module = platform::LoadLibraryExW(kProgram, nullptr, platform::LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return 0;
    Look(module, platform::ResourceName(134), platform::ResourceName(260), size);
    Look(module, platform::ResourceName(1), platform::ResourceName(platform::RT_VERSION), size);
    wchar_t text[64];
    platform::LoadStringW(module, 1001, text, 64);
    (void)platform::LoadStringText(module, 2000);
    platform::FreeLibrary(module);
    return 0;
}
