// Where the system looks for the libraries a program loads by name.
#pragma once

namespace platform {

// Limits the search for libraries loaded by name, by the program and by the
// system's own libraries on its behalf, to the system folder: a library of a
// system library's name beside the program (in a download folder a standard
// user can write, say) is then never loaded into an elevated run. Every
// program of ours calls it first thing, before anything loads a library.
// A system too old to limit the search stays as it was. On the machine there
// is nothing to limit: its system libraries are the layer's own.
void LimitLibrarySearchToSystemFolder();

}  // namespace platform
