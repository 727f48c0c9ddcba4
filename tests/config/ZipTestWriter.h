#pragma once
// A small ZIP writer for the archive tests: it makes exactly the records a
// test needs (odd methods, wrong checksums, chosen extra fields, UTF-8 names)
// in memory, so no binary archive is kept in the repository.
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ziptest {

struct Entry {
    std::string name;
    std::string data;
    // 0 stored, 8 deflated; any other method stores the data as it is.
    std::uint16_t method = 8;
    std::uint16_t flags = 0;
    // MS-DOS attributes in the low byte, Unix mode in the high 16 bits.
    std::uint32_t external = 0x20;
    // Extra field of the local header.
    std::string localExtra;
    // Written into both headers in place of the data's real CRC-32.
    bool wrongCrc = false;
    // When set, both headers claim this uncompressed size (no data follows).
    bool claimSize = false;
    std::uint32_t claimedSize = 0;
};

// 2021-06-15 12:30:00 as MS-DOS date and time.
constexpr std::uint16_t kDosDate = ((2021 - 1980) << 9) | (6 << 5) | 15;
constexpr std::uint16_t kDosTime = (12 << 11) | (30 << 5);

inline void Put16(std::string& out, std::uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

inline void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline std::string RawDeflate(const std::string& data)
{
    z_stream s = {};
    if (deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&s, static_cast<uLong>(data.size())) + 16, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(&out[0]);
    s.avail_out = static_cast<uInt>(out.size());
    if (deflate(&s, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("deflate");
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// An extra-field block: two-byte id, two-byte size, body.
inline std::string ExtraBlock(std::uint16_t id, const std::string& body)
{
    std::string out;
    Put16(out, id);
    Put16(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

// The whole archive. The end record may carry a comment.
inline std::string BuildZip(const std::vector<Entry>& entries, const std::string& comment = std::string())
{
    std::string body;
    std::string central;
    for (const Entry& e : entries) {
        const std::string packed = e.method == 8 ? RawDeflate(e.data) : e.data;
        std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        if (e.wrongCrc)
            crc ^= 0x5A5A5A5A;
        const std::uint32_t packedSize = e.claimSize ? e.claimedSize : static_cast<std::uint32_t>(packed.size());
        const std::uint32_t size = e.claimSize ? e.claimedSize : static_cast<std::uint32_t>(e.data.size());
        const std::uint32_t offset = static_cast<std::uint32_t>(body.size());

        Put32(body, 0x04034b50);
        Put16(body, 20);
        Put16(body, e.flags);
        Put16(body, e.method);
        Put16(body, kDosTime);
        Put16(body, kDosDate);
        Put32(body, crc);
        Put32(body, packedSize);
        Put32(body, size);
        Put16(body, static_cast<std::uint32_t>(e.name.size()));
        Put16(body, static_cast<std::uint32_t>(e.localExtra.size()));
        body += e.name;
        body += e.localExtra;
        if (!e.claimSize)
            body += packed;

        Put32(central, 0x02014b50);
        Put16(central, 0x031E);
        Put16(central, 20);
        Put16(central, e.flags);
        Put16(central, e.method);
        Put16(central, kDosTime);
        Put16(central, kDosDate);
        Put32(central, crc);
        Put32(central, packedSize);
        Put32(central, size);
        Put16(central, static_cast<std::uint32_t>(e.name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, e.external);
        Put32(central, offset);
        central += e.name;
    }
    std::string out = body + central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    Put32(out, static_cast<std::uint32_t>(central.size()));
    Put32(out, static_cast<std::uint32_t>(body.size()));
    Put16(out, static_cast<std::uint32_t>(comment.size()));
    return out + comment;
}

// A folder entry as Info-ZIP writes one: a trailing "/" and the directory bits.
inline Entry Folder(const std::string& name)
{
    Entry e;
    e.name = name;
    e.method = 0;
    e.external = 0x41ED0010;
    return e;
}

inline Entry File(const std::string& name, const std::string& data, std::uint16_t method = 8)
{
    Entry e;
    e.name = name;
    e.data = data;
    e.method = method;
    return e;
}

} // namespace ziptest
