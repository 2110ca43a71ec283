#include "icons/png_encoder.h"

#include <png.h>

#include <cstring>

namespace kelo {

std::optional<std::vector<std::uint8_t>> encodeRgbaPng(std::uint32_t width, std::uint32_t height,
                                                       std::span<const std::uint8_t> rgba,
                                                       std::string* error) {
    if (rgba.size() != std::size_t{width} * height * 4) {
        if (error)
            *error = "pixel buffer does not match the picture size";
        return std::nullopt;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;

    // First ask for the size, then write into a buffer of exactly that size.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
        if (error)
            *error = std::string("PNG encoding failed: ") + image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    std::vector<std::uint8_t> png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr)) {
        if (error)
            *error = std::string("PNG encoding failed: ") + image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    png.resize(size);
    return png;
}

} // namespace kelo
