// The package carried inside the installer: one bzip2 stream holding a
// directory and the files. It is verified by decompressing it into nothing,
// then decompressed again as a stream, each file written straight to its
// destination and checked by its CRC-32, every step reported to a callback.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <istream>
#include <memory>
#include <span>

#include "package/destination.h"
#include "package/notification.h"

namespace package {

// A read-only, seekable stream over the installer's own package resource
// (type 260, id 134), read in place. Empty when the resource is missing.
std::unique_ptr<std::istream> OpenPackage();

// Decompresses the whole stream into nothing: true when it is one intact
// bzip2 stream read to its end. The package OpenPackage gives is first tried
// block by block on several threads (see DecodeThreads); any other stream is
// read from start to end.
bool VerifyPackage(std::istream& package);

// The same answer over bytes in memory, tried block by block on several
// threads first.
bool VerifyPackage(std::span<const std::byte> bytes);

// What a caller may change about an extraction.
struct ExtractOptions {
    // Waits before a file in use by another process is read again for its
    // checksum; empty means sleeping. Tests record the waits instead.
    std::function<void(std::chrono::milliseconds)> wait;
    // Threads decoding the package ahead of the extraction; 0 means
    // DecodeThreads(). Only the package OpenPackage gives is decoded on
    // several threads, and the notifications are the same either way.
    unsigned threads = 0;
};

// Extracts every entry into its folder (see the notifications); true on
// success, false after an `error` notification. The callback is only ever
// called on the calling thread.
bool ExtractAll(std::istream& package, const Destinations& folders, const Callback& callback,
                const ExtractOptions& options = {});

}  // namespace package
