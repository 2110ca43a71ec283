#include "icons/icon_file_to_png.h"

#include "common/base64.h"
#include "common/regular_file.h"
#include "icons/icon_file_limits.h"
#include "icons/png_encoder.h"
#include "icons/png_header.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <zlib.h>

#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

namespace kelo {

namespace {

using Bytes = std::vector<std::uint8_t>;

// What an SVG icon may grow to when it is gzip-compressed.
constexpr std::size_t kMaxSvgBytes = 16 * 1024 * 1024;
// XPM icons are small; larger pictures are refused before any memory is taken for them.
constexpr int kMaxXpmPixels = 1024;
// XPM pictures larger than this are scaled down to the SVG size.
constexpr int kLargestKeptXpm = 128;

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::string_view textOf(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool startsWith(const Bytes& bytes, std::span<const std::uint8_t> prefix) {
    return bytes.size() >= prefix.size() &&
           std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

std::string_view withoutLeadingSpace(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                             text.front() == '\n'))
        text.remove_prefix(1);
    return text;
}

bool isXpm(const Bytes& bytes) {
    return withoutLeadingSpace(textOf(bytes)).starts_with("/* XPM */");
}

bool isSvgText(const Bytes& bytes) {
    const std::string_view text = withoutLeadingSpace(textOf(bytes));
    return text.starts_with("<") && text.find("<svg") != std::string_view::npos;
}

bool isGzip(const Bytes& bytes) {
    return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

// The data of a gzip stream, or nullopt when it is broken or grows past `limit`.
std::optional<Bytes> gunzip(const Bytes& compressed, std::size_t limit) {
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    Bytes out;
    std::uint8_t chunk[64 * 1024];
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t got = sizeof chunk - stream.avail_out;
        if (out.size() + got > limit) {
            status = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), chunk, chunk + got);
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return out;
}

IconConversion encoded(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const auto width = static_cast<std::uint32_t>(rgba.width());
    const auto height = static_cast<std::uint32_t>(rgba.height());
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t{width} * height * 4);
    for (int y = 0; y < rgba.height(); ++y) {
        const auto* line = rgba.constScanLine(y);
        pixels.insert(pixels.end(), line, line + std::size_t{width} * 4);
    }
    std::string error;
    const auto png = encodeRgbaPng(width, height, pixels, &error);
    if (!png)
        return {false, kIconFailed + error};
    return {true, base64Encode(*png)};
}

IconConversion pngAsItIs(const Bytes& bytes) {
    std::string error;
    if (!readPngHeader(bytes, &error))
        return {false, kIconFailed + error};
    return {true, base64Encode(bytes)};
}

IconConversion svgDrawn(const Bytes& bytes) {
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<qsizetype>(bytes.size()));
    QSvgRenderer renderer(data);
    if (!renderer.isValid())
        return {false, std::string(kIconFailed) + "the SVG file does not parse"};
    QImage image(kSvgIconPixels, kSvgIconPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The picture keeps its proportions, centred in the square.
    QSizeF size = renderer.defaultSize();
    if (size.isEmpty())
        size = renderer.viewBoxF().size();
    if (size.isEmpty())
        size = QSizeF(kSvgIconPixels, kSvgIconPixels);
    size.scale(kSvgIconPixels, kSvgIconPixels, Qt::KeepAspectRatio);
    const QRectF target((kSvgIconPixels - size.width()) / 2, (kSvgIconPixels - size.height()) / 2,
                        size.width(), size.height());
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, target);
    }
    return encoded(image);
}

// The width and height an XPM file's values line gives: "W H COLOURS CHARS_PER_PIXEL".
std::optional<std::pair<int, int>> xpmSize(std::string_view text) {
    const std::size_t brace = text.find('{');
    const std::size_t quote = text.find('"', brace == std::string_view::npos ? 0 : brace);
    if (quote == std::string_view::npos)
        return std::nullopt;
    std::string_view values = text.substr(quote + 1);
    int numbers[2] = {0, 0};
    for (int& n : numbers) {
        while (!values.empty() && (values.front() == ' ' || values.front() == '\t'))
            values.remove_prefix(1);
        const auto [end, error] = std::from_chars(values.data(), values.data() + values.size(), n);
        if (error != std::errc())
            return std::nullopt;
        values.remove_prefix(static_cast<std::size_t>(end - values.data()));
    }
    return std::pair(numbers[0], numbers[1]);
}

IconConversion xpmConverted(const Bytes& bytes) {
    const auto size = xpmSize(textOf(bytes));
    if (!size || size->first <= 0 || size->second <= 0 || size->first > kMaxXpmPixels ||
        size->second > kMaxXpmPixels)
        return {false, std::string(kIconFailed) + "the XPM file gives no usable size"};
    QImage image;
    if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "XPM") || image.isNull())
        return {false, std::string(kIconFailed) + "the XPM file does not parse"};
    if (image.width() > kLargestKeptXpm || image.height() > kLargestKeptXpm)
        image = image.scaled(kSvgIconPixels, kSvgIconPixels, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    return encoded(image);
}

} // namespace

IconConversion iconFileToPngBase64(const std::filesystem::path& file) {
    std::string error;
    const ReadOnlyFile source = ReadOnlyFile::open(file, &error);
    if (!source.isOpen())
        return {false, kOpenFailed + error};
    if (source.size() > kMaxIcnsFileBytes)
        return {false, kIconTooLarge + std::to_string(source.size()) + " bytes"};
    std::uint8_t head[4] = {};
    const auto got = source.readAt(0, head, nullptr);
    // ICNS, and what cannot be read at all, go to the ICNS reader, which tells what is wrong.
    if (!got || (*got == 4 && std::memcmp(head, "icns", 4) == 0))
        return icnsToPngBase64(source);
    if (source.size() > kMaxIconFileBytes)
        return {false, kIconTooLarge + std::to_string(source.size()) + " bytes"};
    Bytes bytes(static_cast<std::size_t>(source.size()));
    const auto read = source.readAt(0, bytes, &error);
    if (!read)
        return {false, kReadFailed + error};
    bytes.resize(*read);

    if (startsWith(bytes, kPngSignature))
        return pngAsItIs(bytes);
    if (isXpm(bytes))
        return xpmConverted(bytes);
    if (isGzip(bytes)) {
        const auto svg = gunzip(bytes, kMaxSvgBytes);
        if (svg && isSvgText(*svg))
            return svgDrawn(*svg);
    } else if (isSvgText(bytes)) {
        return svgDrawn(bytes);
    }
    return icnsToPngBase64(MemoryByteSource(bytes));
}

} // namespace kelo
