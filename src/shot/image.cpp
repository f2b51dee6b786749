#include "src/shot/image.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "core/owned.h"

namespace tt::shot {

platform::RgbImage half_size(const platform::RgbImage& image) {
  int w = image.width / 2, h = image.height / 2;
  if (w == 0 || h == 0) return image;
  platform::RgbImage out{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3)};
  std::size_t row = std::size_t(image.width) * 3;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* top = image.rgb.data() + std::size_t(2 * y) * row;
    const std::uint8_t* bottom = top + row;
    std::uint8_t* dst = out.rgb.data() + std::size_t(y) * w * 3;
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        int i = 6 * x + c;
        *dst++ = static_cast<std::uint8_t>((top[i] + top[i + 3] + bottom[i] + bottom[i + 3] + 2) / 4);
      }
  }
  return out;
}

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// libjpeg's default on an error is to exit the process; jump back to the encoder instead.
[[noreturn]] void on_jpeg_error(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }

// Compresses into `buffer`; false after any libjpeg error. Holds no C++ objects across setjmp.
bool compress(const platform::RgbImage& image, int quality, unsigned char** buffer, unsigned long* size) {
  jpeg_compress_struct cinfo{};
  ErrorManager errors{};
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = on_jpeg_error;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = image.width;
  cinfo.image_height = image.height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.rgb.data() + std::size_t(cinfo.next_scanline) * image.width * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

Result<std::string> encode_jpeg(const platform::RgbImage& image, int quality) {
  constexpr const char* kNotEncoded = "The screenshot could not be encoded.";
  if (image.width <= 0 || image.height <= 0 || image.rgb.size() < std::size_t(image.width) * image.height * 3)
    return fail(kNotEncoded);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  bool ok = compress(image, quality, &buffer, &size);
  Owned<unsigned char, std::free> owned(buffer);
  if (!ok || !owned || size == 0) return fail(kNotEncoded);
  return std::string(reinterpret_cast<char*>(owned.get()), size);
}

}  // namespace tt::shot
