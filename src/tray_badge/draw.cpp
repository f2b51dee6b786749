#include "src/tray_badge/draw.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/owned.h"

namespace tt::tray_badge {
namespace {

using Surface = Owned<cairo_surface_t, cairo_surface_destroy>;
using Context = Owned<cairo_t, cairo_destroy>;
using Layout = Owned<PangoLayout, g_object_unref>;

Layout layout_of(cairo_t* cr, const PangoFontDescription* font, const std::string& text) {
  Layout layout(pango_cairo_create_layout(cr));
  pango_layout_set_font_description(layout.get(), font);
  pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
  return layout;
}

Extent extent_of(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE};
}

void set_colour(cairo_t* cr, const Colour& c) {
  cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha);
}

void rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void show_at(cairo_t* cr, PangoLayout* layout, double x, double y) {
  set_colour(cr, foreground());
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
}

// Cairo's premultiplied native-endian ARGB to straight RGBA.
fw::Image to_image(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  fw::Image image{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), {}};
  image.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = row[x];
      const unsigned a = p >> 24;
      auto* out = &image.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      auto straight = [a](unsigned c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
      out[0] = static_cast<std::uint8_t>(straight((p >> 16) & 0xff));
      out[1] = static_cast<std::uint8_t>(straight((p >> 8) & 0xff));
      out[2] = static_cast<std::uint8_t>(straight(p & 0xff));
      out[3] = static_cast<std::uint8_t>(a);
    }
  }
  return image;
}

}  // namespace

Drawn draw(const std::string& text, bool running, const fw::TrayStyle& style) {
  const double scale = std::max(style.scale, 1);
  Owned<PangoFontDescription, pango_font_description_free> font(pango_font_description_from_string(style.font.c_str()));

  // Measure on a scratch surface at the drawing scale, so hinting matches the drawing.
  Surface scratch(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
  Context measure(cairo_create(scratch.get()));
  cairo_scale(measure.get(), scale, scale);
  const Extent t = extent_of(layout_of(measure.get(), font.get(), text).get());
  const Extent s = extent_of(layout_of(measure.get(), font.get(), "\u25A0").get());
  const Geometry g = geometry(t, running);

  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(g.image_width * scale)),
                                             static_cast<int>(std::ceil(g.height * scale))));
  Context cr(cairo_create(surface.get()));
  cairo_scale(cr.get(), scale, scale);
  rounded(cr.get(), g.stop_left, 0, g.stop_width + g.text_width, g.height, kCornerRadius);
  cairo_clip(cr.get());
  if (g.stop_width > 0) {
    set_colour(cr.get(), stop_colour(style.dark));
    cairo_rectangle(cr.get(), g.stop_left, 0, g.stop_width, g.height);
    cairo_fill(cr.get());
    show_at(cr.get(), layout_of(cr.get(), font.get(), "\u25A0").get(),
            round_point(g.stop_left + (g.stop_width - s.width) / 2), round_point((g.height - s.height) / 2));
  }
  set_colour(cr.get(), text_background());
  cairo_rectangle(cr.get(), g.stop_left + g.stop_width, 0, g.text_width, g.height);
  cairo_fill(cr.get());
  show_at(cr.get(), layout_of(cr.get(), font.get(), text).get(),
          round_point(g.stop_left + g.stop_width + (g.text_width - t.width) / 2), round_point((g.height - t.height) / 2));

  return {to_image(surface.get()), Widths{g.stop_width, g.image_width, g.stop_left}};
}

}  // namespace tt::tray_badge
