// A program file loaded for its resources and freed on every path out.
#pragma once

#include <string>

#include "platform/resources.h"

namespace testing_support {

class LoadedModule {
public:
    explicit LoadedModule(const std::wstring& path)
        : module_(platform::LoadLibraryExW(path.c_str(), nullptr, platform::LOAD_LIBRARY_AS_DATAFILE)) {}
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    ~LoadedModule() {
        if (module_ != nullptr) platform::FreeLibrary(module_);
    }
    platform::HMODULE get() const { return module_; }

private:
    platform::HMODULE module_;
};

}  // namespace testing_support
