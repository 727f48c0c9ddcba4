#pragma once
// A minimal 7z writer for the archive tests: one file, stored with the Copy
// method, with or without a name and with a right or a wrong CRC-32. 7zz
// cannot make these (it always names an item, never writes a bad checksum,
// and strips ".." from the paths it adds).
#include <zlib.h>

#include <cstdint>
#include <string>

namespace sevenziptest {

inline void PutLe(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The format's variable-length number, here only for values below 0x4000.
inline void PutNumber(std::string& out, std::uint64_t value)
{
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else {
        out += static_cast<char>(0x80 | (value >> 8));
        out += static_cast<char>(value & 0xFF);
    }
}

inline std::uint32_t Crc(const std::string& bytes)
{
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// One file holding data. An empty name leaves out the names property, so the
// library reports no path for the item. The name is UTF-16 already.
inline std::string BuildSingleFile7z(const std::string& data, const std::wstring& name, bool wrongCrc = false)
{
    std::string header;
    header += '\x01';                    // Header
    header += '\x04';                    // MainStreamsInfo
    header += '\x06';                    // PackInfo
    PutNumber(header, 0);                // pack position
    PutNumber(header, 1);                // one pack stream
    header += '\x09';                    // Size
    PutNumber(header, data.size());
    header += '\x00';                    // End
    header += '\x07';                    // UnpackInfo
    header += '\x0B';                    // Folder
    PutNumber(header, 1);                // one folder
    header += '\x00';                    // not external
    PutNumber(header, 1);                // one coder
    header += '\x01';                    // id of one byte, simple coder
    header += '\x00';                    // Copy
    header += '\x0C';                    // CodersUnpackSize
    PutNumber(header, data.size());
    header += '\x00';                    // End
    header += '\x08';                    // SubStreamsInfo
    header += '\x0A';                    // CRC
    header += '\x01';                    // all defined
    PutLe(header, Crc(data) ^ (wrongCrc ? 0xA5A5A5A5u : 0u), 4);
    header += '\x00';                    // End
    header += '\x00';                    // End of MainStreamsInfo
    header += '\x05';                    // FilesInfo
    PutNumber(header, 1);                // one file
    if (!name.empty()) {
        std::string names;
        names += '\x00';                 // not external
        for (wchar_t c : name)
            PutLe(names, static_cast<std::uint16_t>(c), 2);
        PutLe(names, 0, 2);
        header += '\x11';                // Name
        PutNumber(header, names.size());
        header += names;
    }
    header += '\x00';                    // End of FilesInfo
    header += '\x00';                    // End of Header

    std::string next;
    PutLe(next, data.size(), 8);         // next header offset, after the packed data
    PutLe(next, header.size(), 8);
    PutLe(next, Crc(header), 4);
    std::string out = std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8);
    PutLe(out, Crc(next), 4);
    return out + next + data + header;
}

} // namespace sevenziptest
