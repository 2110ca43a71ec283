#include "icons/icns_index.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kelo {

namespace {

constexpr std::size_t kBufferSize = 8 * 1024;
constexpr std::uint32_t kHeaderSize = 8;

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

// Forward reading with an 8 KiB buffer; skipping moves the position without reading.
class BufferedReader {
public:
    explicit BufferedReader(const ByteSource& source) : source_(source), buffer_(kBufferSize) {}

    std::uint64_t position() const { return position_; }
    void skip(std::uint64_t count) { position_ += count; }

    // How many of out.size() bytes could be read; nullopt when the source failed.
    std::optional<std::size_t> read(std::span<std::uint8_t> out, std::string* error) {
        std::size_t done = 0;
        while (done < out.size()) {
            if (position_ < bufferStart_ || position_ >= bufferStart_ + bufferLength_) {
                const auto got = source_.readAt(position_, buffer_, error);
                if (!got)
                    return std::nullopt;
                bufferStart_ = position_;
                bufferLength_ = *got;
                if (*got == 0)
                    break;
            }
            const auto offset = static_cast<std::size_t>(position_ - bufferStart_);
            const std::size_t count = std::min(out.size() - done, bufferLength_ - offset);
            std::memcpy(out.data() + done, buffer_.data() + offset, count);
            done += count;
            position_ += count;
        }
        return done;
    }

private:
    const ByteSource& source_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t bufferStart_ = 0;
    std::size_t bufferLength_ = 0;
    std::uint64_t position_ = 0;
};

IcnsIndexResult failure(std::string description) {
    return {std::nullopt, std::move(description)};
}

} // namespace

const std::optional<IcnsElement>& IcnsIndex::element(IcnsTypeCode type) const {
    static const std::optional<IcnsElement> none;
    const auto at = icnsTypeIndex(type);
    return at ? first[*at] : none;
}

IcnsIndexResult readIcnsIndex(const ByteSource& source) {
    BufferedReader reader(source);
    std::string error;
    std::uint8_t header[kHeaderSize];

    const auto got = reader.read(header, &error);
    if (!got)
        return failure(error);
    if (*got >= 4 && std::memcmp(header, "icns", 4) != 0)
        return failure("not an ICNS file: it does not begin with \"icns\"");
    if (*got < kHeaderSize)
        return failure("unexpected end of file in the file header");

    const std::uint32_t totalLength = bigEndian32(header + 4);
    IcnsIndex index;
    while (reader.position() < totalLength) {
        const std::uint64_t elementStart = reader.position();
        const auto headerBytes = reader.read(header, &error);
        if (!headerBytes)
            return failure(error);
        if (*headerBytes < kHeaderSize)
            return failure("unexpected end of file in the element header at byte " +
                           std::to_string(elementStart));
        const IcnsTypeCode type = bigEndian32(header);
        const std::uint32_t length = bigEndian32(header + 4);
        if (length < kHeaderSize)
            return failure("element '" + icnsTypeName(type) + "' at byte " +
                           std::to_string(elementStart) + " has length " + std::to_string(length) +
                           ", below 8");
        const std::uint32_t dataLength = length - kHeaderSize;
        if (reader.position() + dataLength > source.size())
            return failure("unexpected end of file in element '" + icnsTypeName(type) +
                           "': it claims " + std::to_string(dataLength) +
                           " bytes of data, the file holds " +
                           std::to_string(source.size() - reader.position()));
        if (const auto at = icnsTypeIndex(type); at && !index.first[*at])
            index.first[*at] = IcnsElement{type, reader.position(), dataLength};
        reader.skip(dataLength);
    }
    return {index, {}};
}

std::optional<IcnsElement> chooseIcnsPicture(const IcnsIndex& index) {
    if (const auto& preferred = index.element(kPreferredIcnsType))
        return preferred;
    std::optional<IcnsElement> earliest;
    const auto& types = icnsTypes();
    for (std::size_t i = 0; i < types.size(); ++i) {
        const auto& element = index.first[i];
        if (!element || types[i].encoding == IcnsEncoding::Mask8)
            continue;
        if (types[i].encoding == IcnsEncoding::Rle24 && !index.element(types[i].mask))
            continue;
        if (!earliest || element->dataOffset < earliest->dataOffset)
            earliest = element;
    }
    return earliest;
}

} // namespace kelo
