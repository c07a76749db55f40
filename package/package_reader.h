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
// bzip2 stream read to its end. A seekable stream is first tried block by
// block on several threads (see DecodeThreads): the package OpenPackage
// gives in place, any other a bounded window at a time. A stream that cannot
// seek is read from start to end, and so is any stream when `threads` is 1.
// 0 threads means DecodeThreads().
bool VerifyPackage(std::istream& package, unsigned threads = 0);

// What a caller may change about an extraction.
struct ExtractOptions {
    // Waits before a file in use by another process is read again for its
    // checksum; empty means sleeping. Tests record the waits instead.
    std::function<void(std::chrono::milliseconds)> wait;
    // Threads decoding the package ahead of the extraction; 0 means
    // DecodeThreads(). A stream that cannot seek is decoded on the calling
    // thread alone; the notifications are the same either way.
    unsigned threads = 0;
    // Compressed bytes held at a time while a stream not in memory is
    // decoded on several threads; 0 means StreamBytes::kDefaultWindow.
    std::size_t readWindow = 0;
};

// Extracts every entry into its folder (see the notifications); true on
// success, false after an `error` notification. The callback is only ever
// called on the calling thread.
bool ExtractAll(std::istream& package, const Destinations& folders, const Callback& callback,
                const ExtractOptions& options = {});

}  // namespace package
