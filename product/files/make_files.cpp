// Makes the stand-in product's data files: language modules, shared and
// per-user data, samples and the runtime setup's companion files. Their
// sizes and mix of compressible text and incompressible bytes resemble the
// real ones, and
// they are the same bytes on every build, so the package is too.
//
//   make_product_files FOLDER
//
// Writes every file below FOLDER, then FOLDER/files.list naming them (the
// build's record that the set is complete).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Content {
    Text,    // readable lines: settings, catalogues, project descriptions
    Binary,  // compressed pictures and cabinets: no redundancy left
    Module,  // program modules: a header, then code-like bytes and strings
};

struct ProductFile {
    std::string_view path;  // below the output folder
    std::size_t size;
    Content content;
};

constexpr std::size_t KiB = 1024;

constexpr ProductFile kFiles[] = {
    {"Lang/Carpentix_de.dll", 262 * KiB, Content::Module},
    {"Lang/Carpentix_en.dll", 241 * KiB, Content::Module},
    {"Lang/Carpentix_es.dll", 258 * KiB, Content::Module},
    {"Lang/Carpentix_fr.dll", 266 * KiB, Content::Module},
    {"Lang/Carpentix_it.dll", 255 * KiB, Content::Module},
    {"Lang/Carpentix_nl.dll", 249 * KiB, Content::Module},
    {"CommonData/Materials.qlib", 1228 * KiB, Content::Module},
    {"CommonData/Fittings.qlib", 612 * KiB, Content::Text},
    {"UserData/Settings.xml", 6 * KiB + 311, Content::Text},
    {"UserData/Pictures.qlib", 402 * KiB, Content::Binary},
    {"Samples/Kitchen cabinet.cpx", 517 * KiB, Content::Module},
    {"Samples/Bookshelf.cpx", 309 * KiB, Content::Text},
    {"Samples/Textures/Oak.jpg", 811 * KiB, Content::Binary},
    {"Samples/Textures/Walnut.jpg", 598 * KiB, Content::Binary},
    {"Runtime/DSetup32.dll", 571 * KiB, Content::Module},
    {"Runtime/DirectX.cab", 1536 * KiB, Content::Binary},
};

// splitmix64: small, fast and the same everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

private:
    std::uint64_t state_;
};

// FNV-1a of the file's path: each file gets bytes of its own.
std::uint64_t Seed(std::string_view path) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

constexpr std::string_view kWords[] = {
    "oak",     "walnut", "beech",   "pine",    "panel",  "board",  "drawer", "hinge",  "shelf",   "door",
    "cabinet", "edge",   "veneer",  "dowel",   "screw",  "length", "width",  "depth",  "grain",   "finish",
    "maple",   "cherry", "plinth",  "cornice", "rail",   "stile",  "mitre",  "tenon",  "mortise", "groove",
    "joint",   "glue",   "lacquer", "colour",  "handle", "runner", "back",   "top",    "side",    "base",
};

std::string Sentence(Random& random) {
    std::string line;
    const std::size_t words = 4 + random.Below(9);
    for (std::size_t i = 0; i < words; ++i) {
        if (i > 0) line += ' ';
        line += kWords[random.Below(std::size(kWords))];
    }
    return line;
}

void AppendText(std::string& out, Random& random, std::size_t amount) {
    const std::size_t end = out.size() + amount;
    while (out.size() < end) {
        out += "<item id=\"" + std::to_string(random.Below(100000)) + "\" size=\"" + std::to_string(random.Below(2400)) +
               "\">" + Sentence(random) + "</item>\r\n";
    }
}

void AppendBinary(std::string& out, Random& random, std::size_t amount) {
    for (std::size_t i = 0; i < amount; ++i) out += static_cast<char>(random.Next() & 0xFFu);
}

std::string Make(const ProductFile& file) {
    Random random(Seed(file.path));
    std::string out;
    out.reserve(file.size + 4096);
    switch (file.content) {
    case Content::Text:
        out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
        AppendText(out, random, file.size);
        break;
    case Content::Binary:
        AppendBinary(out, random, file.size);
        break;
    case Content::Module:
        out = "MZ";
        out.append(62, '\0');
        // Stretches of code-like bytes between tables of strings.
        while (out.size() < file.size) {
            AppendBinary(out, random, 2 * KiB + random.Below(6 * KiB));
            AppendText(out, random, 1 * KiB + random.Below(4 * KiB));
        }
        break;
    }
    out.resize(file.size);
    return out;
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_product_files FOLDER\n";
        return 2;
    }
    const fs::path folder = argv[1];
    std::string list;
    for (const ProductFile& file : kFiles) {
        const fs::path path = folder / fs::path(file.path);
        if (!WriteFile(path, Make(file))) {
            std::cerr << "make_product_files: cannot write " << path.string() << "\n";
            return 1;
        }
        list += std::string(file.path) + "\n";
    }
    if (!WriteFile(folder / "files.list", list)) {
        std::cerr << "make_product_files: cannot write the file list\n";
        return 1;
    }
    return 0;
}
