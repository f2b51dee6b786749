/*
 * Copies entries one at a time from a libarchive reader to a libarchive disk writer, checking each
 * name and type before anything of that entry is written. A name is split into components, loses
 * the first one and is joined again; this cleaned form is what the duplicate check, the link check
 * and the output path share. The first failure ends the run.
 */
#include "src/update/archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/owned.h"

namespace tt::update {

namespace {

constexpr const char* kNotArchive = "The update archive is not a gzip-compressed tar archive.";

// Splits a relative path into its components, dropping empty and "." ones.
std::vector<std::string> components(const std::string& path) {
  // Repeated, trailing and "." separators vanish: "a//./b/" gives {"a", "b"}.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

std::string joined(const std::vector<std::string>& parts, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += (i ? "/" : "") + parts[i];
  return out;
}

// Whether a link at `parts` (inside the folder) pointing at `target` stays inside the folder.
bool link_stays_inside(const std::vector<std::string>& parts, const std::string& target) {
  if (target.empty() || target[0] == '/') return false;
  long depth = static_cast<long>(parts.size()) - 1;  // the link's folder
  for (const auto& part : components(target)) {
    // Tested after every step, so a target that leaves the folder and comes back is refused too.
    // For a link at bin/run the depth starts at 1: "../lib/x" goes 0, 1, 2 and passes, "../../x"
    // goes 0, -1 and fails.
    depth += part == ".." ? -1 : 1;
    if (depth < 0) return false;
  }
  return true;
}

std::string in_quotes(const std::string& name) { return "\u201c" + name + "\u201d"; }

}  // namespace

Status unpack_archive(const std::filesystem::path& archive, const std::filesystem::path& destination) {
  Owned<struct archive, archive_read_free> reader(archive_read_new());
  Owned<struct archive, archive_write_free> writer(archive_write_disk_new());
  if (!reader || !writer) return fail("The archive reader could not be created.");
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  archive_read_support_format_gnutar(reader.get());
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_NO_OVERWRITE);
  if (archive_read_open_filename(reader.get(), archive.c_str(), 1 << 16) != ARCHIVE_OK) return fail(kNotArchive);

  std::set<std::string> seen;
  std::set<std::string> links;
  std::size_t written = 0;
  for (;;) {
    archive_entry* entry = nullptr;
    int rc = archive_read_next_header(reader.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    // ARCHIVE_WARN still delivers a usable entry.
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) {
      // An error before the first accepted entry is reported as a wrong format, a later one as
      // damage.
      if (seen.empty() && written == 0) return fail(kNotArchive);
      return fail(std::string("The update archive is damaged: ") + archive_error_string(reader.get()));
    }
    // libarchive also reads an uncompressed tar, so the filter in use is checked once a header has
    // been read.
    if (archive_filter_code(reader.get(), 0) != ARCHIVE_FILTER_GZIP) return fail(kNotArchive);
    const char* raw_name = archive_entry_pathname(entry);
    std::string name = raw_name ? raw_name : "";
    if (name.empty() || name[0] == '/') return fail("The update archive holds an absolute path " + in_quotes(name) + ".");
    auto parts = components(name);
    for (const auto& part : parts)
      if (part == "..") return fail("The update archive holds a path out of its folder " + in_quotes(name) + ".");
    // Any name with a single component is skipped here, whatever its type; an archive of nothing
    // else ends as empty.
    if (parts.size() < 2) continue;  // the top folder itself
    parts.erase(parts.begin());
    // Tests each proper prefix: with a link "lib" already unpacked, "lib/x" is refused. The full
    // path is left to the duplicate check.
    for (std::size_t i = 1; i < parts.size(); ++i)
      if (links.count(joined(parts, i)))
        return fail("The update archive holds a path through a link " + in_quotes(name) + ".");
    std::string inside = joined(parts, parts.size());
    // The cleaned path is compared, so "app/a" and "app/./a" count as the same entry.
    if (!seen.insert(inside).second) return fail("The update archive holds " + in_quotes(name) + " twice.");
    if (archive_entry_hardlink(entry)) return fail("The update archive holds a hard link " + in_quotes(name) + ".");
    auto type = archive_entry_filetype(entry);
    if (type == AE_IFLNK) {
      const char* target = archive_entry_symlink(entry);
      if (!target || !link_stays_inside(parts, target))
        return fail("The update archive holds a link out of its folder " + in_quotes(name) + ".");
      links.insert(inside);
    } else if (type != AE_IFREG && type != AE_IFDIR) {
      return fail("The update archive holds something other than files, folders and links " + in_quotes(name) + ".");
    }
    archive_entry_set_pathname(entry, (destination / inside).c_str());
    // Drops set-id and sticky bits and write permission for group and others: 04777 becomes 0755,
    // 0666 becomes 0644.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
    if (archive_write_header(writer.get(), entry) != ARCHIVE_OK)
      return fail("The update could not be unpacked: " + std::string(archive_error_string(writer.get())));
    // Only regular files carry data blocks; folders and links are complete with their header.
    if (type == AE_IFREG) {
      const void* block = nullptr;
      size_t size = 0;
      la_int64_t offset = 0;
      int data;
      while ((data = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
        if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK)
          return fail("The update could not be unpacked: " + std::string(archive_error_string(writer.get())));
      }
      // Only ARCHIVE_EOF is a normal end of the data, so a file cut short is not taken as
      // complete.
      if (data != ARCHIVE_EOF)
        return fail(std::string("The update archive is damaged: ") + archive_error_string(reader.get()));
    }
    if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
      return fail("The update could not be unpacked: " + std::string(archive_error_string(writer.get())));
    ++written;
  }
  // The writer sets folder times only when it closes, after the contents are in place, so this
  // result counts as well.
  if (archive_write_close(writer.get()) != ARCHIVE_OK)
    return fail("The update could not be unpacked: " + std::string(archive_error_string(writer.get())));
  if (written == 0) return fail("The update archive is empty.");
  return {};
}

}  // namespace tt::update
