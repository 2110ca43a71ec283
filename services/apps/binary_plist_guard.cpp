#include "apps/binary_plist_guard.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace kelo {

namespace {

constexpr std::size_t kTrailerSize = 32;
constexpr std::size_t kMagicSize = 8;

class BinaryPlist {
public:
    explicit BinaryPlist(std::span<const char> bytes) : bytes_(bytes) {}

    bool readTrailer() {
        if (bytes_.size() < kMagicSize + kTrailerSize ||
            std::memcmp(bytes_.data(), "bplist00", kMagicSize) != 0)
            return false;
        const std::size_t trailer = bytes_.size() - kTrailerSize;
        offsetSize_ = byte(trailer + 6);
        refSize_ = byte(trailer + 7);
        objectCount_ = number(trailer + 8, 8);
        topObject_ = number(trailer + 16, 8);
        tableOffset_ = number(trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
            return false;
        if (objectCount_ == 0 || topObject_ >= objectCount_ || tableOffset_ < kMagicSize ||
            tableOffset_ > trailer)
            return false;
        // The offset table must fit between its start and the trailer.
        return objectCount_ <= (trailer - tableOffset_) / offsetSize_;
    }

    std::uint64_t objectCount() const { return objectCount_; }
    std::uint64_t topObject() const { return topObject_; }

    // Where an object's references lie, if it is a container; how many there are.
    struct Refs {
        std::uint64_t position = 0;
        std::uint64_t count = 0;
    };

    // Checks the object and gives its references; nullopt when it is malformed or unsafe.
    std::optional<Refs> inspect(std::uint64_t object) const {
        const std::uint64_t offset = number(tableOffset_ + object * offsetSize_, offsetSize_);
        if (offset < kMagicSize || offset >= tableOffset_)
            return std::nullopt;
        const std::uint8_t marker = byte(offset);
        const std::uint8_t type = marker >> 4;
        std::uint64_t position = offset + 1;
        switch (type) {
        case 0x5: // ASCII text
        case 0x6: // UTF-16 text
        case 0xA: // array
        case 0xC: // set
        case 0xD: // dictionary
            break;
        default:
            return Refs{};
        }
        const auto count = length(marker & 0x0F, position);
        if (!count)
            return std::nullopt;
        const std::uint64_t room = tableOffset_ - position;
        if (type == 0x5 || type == 0x6) {
            const std::uint64_t unit = type == 0x5 ? 1 : 2;
            if (*count > room / unit)
                return std::nullopt;
            for (std::uint64_t i = 0; i < *count; ++i) {
                bool nul = true;
                for (std::uint64_t b = 0; b < unit; ++b)
                    nul = nul && byte(position + i * unit + b) == 0;
                if (nul)
                    return std::nullopt;
            }
            return Refs{};
        }
        const std::uint64_t refCount = type == 0xD ? 2 * *count : *count;
        if (*count > room / refSize_ || refCount > room / refSize_)
            return std::nullopt;
        return Refs{position, refCount};
    }

    std::uint64_t reference(const Refs& refs, std::uint64_t index) const {
        return number(refs.position + index * refSize_, refSize_);
    }

private:
    std::uint8_t byte(std::uint64_t at) const {
        return static_cast<std::uint8_t>(bytes_[static_cast<std::size_t>(at)]);
    }
    std::uint64_t number(std::uint64_t at, unsigned size) const {
        std::uint64_t value = 0;
        for (unsigned i = 0; i < size; ++i)
            value = (value << 8) | byte(at + i);
        return value;
    }

    // An object's element count: the marker's low four bits, or 15 and an integer object.
    std::optional<std::uint64_t> length(std::uint8_t low, std::uint64_t& position) const {
        if (low != 0x0F)
            return low;
        if (position >= tableOffset_)
            return std::nullopt;
        const std::uint8_t intMarker = byte(position);
        if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3)
            return std::nullopt;
        const unsigned size = 1u << (intMarker & 0x0F);
        if (tableOffset_ - position - 1 < size)
            return std::nullopt;
        const std::uint64_t value = number(position + 1, size);
        position += 1 + size;
        return value;
    }

    std::span<const char> bytes_;
    unsigned offsetSize_ = 0;
    unsigned refSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t topObject_ = 0;
    std::uint64_t tableOffset_ = 0;
};

enum class Visit : std::uint8_t { Unseen, Open, Done };

struct Measure {
    std::uint32_t depth = 0;
    std::uint32_t nodes = 0; // saturates above kMaxPlistNodes
};

} // namespace

bool binaryPlistIsSafeToParse(std::span<const char> plist) {
    BinaryPlist file(plist);
    if (!file.readTrailer())
        return false;

    // Depth-first from the top object, without recursion. Every object is measured once: the
    // longest chain below it and the number of nodes it expands to when copied per reference.
    std::vector<Visit> visit(static_cast<std::size_t>(file.objectCount()), Visit::Unseen);
    std::vector<Measure> measure(visit.size());
    struct Frame {
        std::uint64_t object;
        BinaryPlist::Refs refs;
        std::uint64_t next = 0;
        Measure sum{};
    };
    std::vector<Frame> stack;

    const auto open = [&](std::uint64_t object) {
        const auto refs = file.inspect(object);
        if (!refs)
            return false;
        visit[object] = Visit::Open;
        stack.push_back({object, *refs});
        return stack.size() <= kMaxPlistDepth;
    };
    if (!open(file.topObject()))
        return false;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.refs.count) {
            const std::uint64_t child = file.reference(frame.refs, frame.next++);
            if (child >= file.objectCount() || visit[child] == Visit::Open)
                return false; // out of range, or a cycle
            if (visit[child] == Visit::Unseen) {
                if (!open(child))
                    return false;
                continue;
            }
            const Measure& m = measure[child];
            frame.sum.depth = std::max(frame.sum.depth, m.depth);
            frame.sum.nodes = std::min(frame.sum.nodes + m.nodes, kMaxPlistNodes + 1);
            continue;
        }
        const Measure done{frame.sum.depth + 1, std::min(frame.sum.nodes + 1, kMaxPlistNodes + 1)};
        if (done.depth > kMaxPlistDepth || done.nodes > kMaxPlistNodes)
            return false;
        measure[frame.object] = done;
        visit[frame.object] = Visit::Done;
        stack.pop_back();
        if (!stack.empty()) {
            Frame& parent = stack.back();
            parent.sum.depth = std::max(parent.sum.depth, done.depth);
            parent.sum.nodes = std::min(parent.sum.nodes + done.nodes, kMaxPlistNodes + 1);
        }
    }
    return true;
}

} // namespace kelo
