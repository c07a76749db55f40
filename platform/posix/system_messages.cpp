#include "platform/posix/system_messages.h"

#include <string_view>

#include "platform/error.h"

namespace platform {

namespace {

struct Message {
    DWORD code;
    std::wstring_view text;  // without the CR LF every system text ends with
};

// The system's English wordings, Win32 error codes first, then HRESULTs.
constexpr Message kMessages[] = {
    {0, L"The operation completed successfully."},
    {1, L"Incorrect function."},
    {2, L"The system cannot find the file specified."},
    {3, L"The system cannot find the path specified."},
    {4, L"The system cannot open the file."},
    {5, L"Access is denied."},
    {6, L"The handle is invalid."},
    {7, L"The storage control blocks were destroyed."},
    {8, L"Not enough memory resources are available to process this command."},
    {9, L"The storage control block address is invalid."},
    {10, L"The environment is incorrect."},
    {11, L"An attempt was made to load a program with an incorrect format."},
    {12, L"The access code is invalid."},
    {13, L"The data is invalid."},
    {14, L"Not enough memory resources are available to complete this operation."},
    {15, L"The system cannot find the drive specified."},
    {16, L"The directory cannot be removed."},
    {17, L"The system cannot move the file to a different disk drive."},
    {18, L"There are no more files."},
    {19, L"The media is write protected."},
    {20, L"The system cannot find the device specified."},
    {21, L"The device is not ready."},
    {22, L"The device does not recognize the command."},
    {23, L"Data error (cyclic redundancy check)."},
    {24, L"The program issued a command but the command length is incorrect."},
    {25, L"The drive cannot locate a specific area or track on the disk."},
    {26, L"The specified disk or diskette cannot be accessed."},
    {27, L"The drive cannot find the sector requested."},
    {29, L"The system cannot write to the specified device."},
    {30, L"The system cannot read from the specified device."},
    {31, L"A device attached to the system is not functioning."},
    {32, L"The process cannot access the file because it is being used by another process."},
    {33, L"The process cannot access the file because another process has locked a portion of the file."},
    {36, L"Too many files opened for sharing."},
    {38, L"Reached the end of the file."},
    {39, L"The disk is full."},
    {50, L"The request is not supported."},
    {53, L"The network path was not found."},
    {67, L"The network name cannot be found."},
    {80, L"The file exists."},
    {82, L"The directory or file cannot be created."},
    {87, L"The parameter is incorrect."},
    {109, L"The pipe has been ended."},
    {110, L"The system cannot open the device or file specified."},
    {111, L"The file name is too long."},
    {112, L"There is not enough space on the disk."},
    {120, L"This function is not supported on this system."},
    {121, L"The semaphore timeout period has expired."},
    {122, L"The data area passed to a system call is too small."},
    {123, L"The filename, directory name, or volume label syntax is incorrect."},
    {126, L"The specified module could not be found."},
    {127, L"The specified procedure could not be found."},
    {131, L"An attempt was made to move the file pointer before the beginning of the file."},
    {145, L"The directory is not empty."},
    {160, L"One or more arguments are not correct."},
    {161, L"The specified path is invalid."},
    {164, L"No more threads can be created in the system."},
    {170, L"The requested resource is in use."},
    {183, L"Cannot create a file when that file already exists."},
    {193, L"%1 is not a valid Win32 application."},
    {203, L"The system could not find the environment option that was entered."},
    {206, L"The filename or extension is too long."},
    {232, L"The pipe is being closed."},
    {234, L"More data is available."},
    {258, L"The wait operation timed out."},
    {259, L"No more data is available."},
    {267, L"The directory name is invalid."},
    {288, L"Attempt to release mutex not owned by caller."},
    {298, L"Too many posts were made to a semaphore."},
    {299, L"Only part of a ReadProcessMemory or WriteProcessMemory request was completed."},
    {317, L"The system cannot find message text for message number 0x%1 in the message file for %2."},
    {487, L"Attempt to access invalid address."},
    {534, L"Arithmetic result exceeded 32 bits."},
    {1001, L"Recursion too deep; the stack overflowed."},
    {1003, L"Cannot complete this function."},
    {1004, L"Invalid flags."},
    {1005, L"The volume does not contain a recognized file system. Please make sure that all required file "
           L"system drivers are loaded and that the volume is not corrupted."},
    {1006, L"The volume for a file has been externally altered so that the opened file is no longer valid."},
    {1008, L"An attempt was made to reference a token that does not exist."},
    {1009, L"The configuration registry database is corrupt."},
    {1010, L"The configuration registry key is invalid."},
    {1011, L"The configuration registry key could not be opened."},
    {1012, L"The configuration registry key could not be read."},
    {1013, L"The configuration registry key could not be written."},
    {1014, L"One of the files in the registry database had to be recovered by use of a log or alternate copy. "
           L"The recovery was successful."},
    {1015, L"The registry is corrupted. The structure of one of the files containing registry data is "
           L"corrupted, or the system's memory image of the file is corrupted, or the file could not be "
           L"recovered because the alternate copy or log was absent or corrupted."},
    {1016, L"An I/O operation initiated by the registry failed unrecoverably. The registry could not read in, "
           L"or write out, or flush, one of the files that contain the system's image of the registry."},
    {1017, L"The system has attempted to load or restore a file into the registry, but the specified file is "
           L"not in a registry file format."},
    {1018, L"Illegal operation attempted on a registry key that has been marked for deletion."},
    {1019, L"System could not allocate the required space in a registry log."},
    {1020, L"Cannot create a symbolic link in a registry key that already has subkeys or values."},
    {1021, L"Cannot create a stable subkey under a volatile parent key."},
    {1060, L"The specified service does not exist as an installed service."},
    {1113, L"No mapping for the Unicode character exists in the target multi-byte code page."},
    {1114, L"A dynamic link library (DLL) initialization routine failed."},
    {1117, L"The request could not be performed because of an I/O device error."},
    {1155, L"No application is associated with the specified file for this operation."},
    {1168, L"Element not found."},
    {1223, L"The operation was canceled by the user."},
    {1300, L"Not all privileges or groups referenced are assigned to the caller."},
    {1301, L"Some mapping between account names and security IDs was not done."},
    {1305, L"The revision level is unknown."},
    {1307, L"This security ID may not be assigned as the owner of this object."},
    {1309, L"An attempt has been made to operate on an impersonation token by a thread that is not currently impersonating a client."},
    {1313, L"A specified privilege does not exist."},
    {1314, L"A required privilege is not held by the client."},
    {1332, L"No mapping between account names and security IDs was done."},
    {1336, L"The access control list (ACL) structure is invalid."},
    {1337, L"The security ID structure is invalid."},
    {1338, L"The security descriptor structure is invalid."},
    {1344, L"No more memory is available for security information updates."},
    {1392, L"The file or directory is corrupted and unreadable."},
    {1393, L"The disk structure is corrupted and unreadable."},
    {1450, L"Insufficient system resources exist to complete the requested service."},
    {1460, L"This operation returned because the timeout period expired."},
    {1812, L"The specified image file did not contain a resource section."},
    {1813, L"The specified resource type cannot be found in the image file."},
    {1814, L"The specified resource name cannot be found in the image file."},
    {1815, L"The specified resource language ID cannot be found in the image file."},
    {1920, L"The file cannot be accessed by the system."},
    {1921, L"The name of the file cannot be resolved by the system."},
    {6009, L"The specified file is read only."},

    {0x80004001u, L"Not implemented"},
    {0x80004002u, L"No such interface supported"},
    {0x80004003u, L"Invalid pointer"},
    {0x80004004u, L"Operation aborted"},
    {0x80004005u, L"Unspecified error"},
    {0x8000FFFFu, L"Catastrophic failure"},
    {0x80010106u, L"Cannot change thread mode after it is set."},
    {0x80040110u, L"Class does not support aggregation (or class object is remote)"},
    {0x80040154u, L"Class not registered"},
    {0x800401F0u, L"CoInitialize has not been called."},
};

constexpr DWORD kFacilityWin32Mask = 0xFFFF0000u;
constexpr DWORD kFacilityWin32 = 0x80070000u;

std::optional<std::wstring_view> Find(DWORD code) {
    for (const Message& message : kMessages) {
        if (message.code == code) return message.text;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::wstring> SystemMessageText(DWORD messageId) {
    // An HRESULT that wraps an error code has the code's text.
    const DWORD code = (messageId & kFacilityWin32Mask) == kFacilityWin32 ? (messageId & 0xFFFFu) : messageId;
    const std::optional<std::wstring_view> text = Find(code);
    if (!text) return std::nullopt;
    std::wstring message(*text);
    message += L"\r\n";
    return message;
}

}  // namespace platform
