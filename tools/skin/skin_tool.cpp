/*
 * Implements the tunewell-skin commands. run_skin_tool picks a command from the argument count and
 * the first word. compile_skin parses a source, writes the blob, checks it with the loader's
 * validation, packs it together with the in-archive picture files into a ZIP written through a
 * temporary file, then copies the remaining pictures beside the archive. dump_skin reads a checked
 * compiled skin and prints its source form, with warnings on err. Each step stops at its first
 * failure, writing one line on err and returning 1.
 */
#include "tools/skin/skin_tool.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/zip_writer.h"
#include "player/version.h"
#include "skinner/skin/skin_blob.h"
#include "skinner/skin/skin_blob_reader.h"
#include "skinner/skin/skin_blob_writer.h"
#include "tools/skin/render_command.h"
#include "tools/skin/skin_file_check.h"
#include "tools/skin/skin_source_parser.h"
#include "tools/skin/skin_source_writer.h"

namespace skintool {
namespace {

// Printed on out for --help (status 0) and on err for any unrecognised argument list (status 2).
constexpr const char* usage =
    "usage: tunewell-skin compile SOURCE.xml OUT.skin\n"
    "       tunewell-skin dump FILE.skin\n"
    "       tunewell-skin render FILE.skin FORM --screen WxH [--device pocketpc|smartphone] [--menu left|right]\n"
    "                            --png OUT.png\n"
    "       tunewell-skin --help | --version\n";

// Reads the whole file. An empty file succeeds with empty bytes; failing to open or a read error
// gives false.
bool read_bytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Writes beside the target and renames, so that a failed write never leaves half a file.
bool write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // For example, out.skin is first written as out.skin.part; an existing file of that name is
  // truncated.
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close so that a failed flush also counts. The partial temporary is then
    // removed.
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::error_code ec;
  // On failure the temporary file stays in place and false is returned.
  std::filesystem::rename(temporary, path, ec);
  return !ec;
}

}  // namespace

int compile_skin(const std::string& source, const std::string& output, std::ostream& err) {
  ParsedSource parsed;
  std::string error;
  if (!parse_skin_source(source, parsed, error)) {
    err << error << "\n";
    return 1;
  }
  std::vector<std::uint8_t> blob;
  skinner::SkinWriteError write_error;
  if (!skinner::write_skin_blob(parsed.model, blob, write_error)) {
    // A line of 0 means no line is known, giving "SOURCE: reason" instead of "SOURCE:12: reason".
    err << source << (write_error.place.line > 0 ? ":" + std::to_string(write_error.place.line) : std::string()) << ": "
        << write_error.reason << "\n";
    return 1;
  }
  // The loader's own check, so that a compiled skin is never one the program refuses.
  const std::string reason = skinner::blob::SkinBlob(blob.data(), static_cast<std::uint32_t>(blob.size())).validate();
  if (!reason.empty()) {
    err << source << ": internal error: the compiled blob is malformed: " << reason << "\n";
    return 1;
  }

  liba::ZipWriter zip;
  // The blob is the first entry, under blob_entry_name.
  if (!zip.add(blob_entry_name, blob)) {
    err << output << ": the skin is too large for a ZIP archive\n";
    return 1;
  }
  // Pictures kept outside the archive are copied here. A bare output name gives an empty folder,
  // so they land in the current directory.
  const std::filesystem::path folder = std::filesystem::path(output).parent_path();
  for (const PictureFile& file : parsed.files) {
    if (!file.in_archive) continue;
    std::vector<std::uint8_t> bytes;
    if (!read_bytes(file.path, bytes)) {
      err << file.path << ": cannot be read\n";
      return 1;
    }
    if (!zip.add(file.name, bytes)) {
      err << output << ": the skin is too large for a ZIP archive\n";
      return 1;
    }
  }
  if (!write_bytes(output, zip.finish())) {
    err << output << ": cannot be written\n";
    return 1;
  }
  // PNG and JPEG pictures are read beside the archive.
  for (const PictureFile& file : parsed.files) {
    if (file.in_archive) continue;
    const std::filesystem::path target = folder / file.name;
    std::error_code ec;
    // Skips the copy when the target already is the source file, since writing a file onto itself
    // would destroy it.
    if (std::filesystem::exists(target, ec) && std::filesystem::equivalent(file.path, target, ec)) continue;
    std::vector<std::uint8_t> bytes;
    if (!read_bytes(file.path, bytes)) {
      err << file.path << ": cannot be read\n";
      return 1;
    }
    if (!write_bytes(target.string(), bytes)) {
      err << target.string() << ": cannot be written\n";
      return 1;
    }
  }
  return 0;
}

int dump_skin(const std::string& skin, std::ostream& out, std::ostream& err) {
  CheckedBlob checked;
  // read reports its own failure on err.
  if (!checked.read(skin, err)) return 1;
  std::vector<std::string> warnings;
  // Warnings follow the source text, and the status stays 0.
  out << write_skin_source(skinner::read_skin_model(checked.blob()), warnings);
  for (const std::string& warning : warnings) err << skin << ": warning: " << warning << "\n";
  return 0;
}

int run_skin_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // --version and --help count only as the sole argument.
  if (args.size() == 1 && args[0] == "--version") {
    out << "tunewell-skin " TUNEWELL_VERSION "\n";
    return 0;
  }
  if (args.size() == 1 && args[0] == "--help") {
    out << usage;
    return 0;
  }
  if (args.size() == 3 && args[0] == "compile") return compile_skin(args[1], args[2], err);
  if (args.size() == 2 && args[0] == "dump") return dump_skin(args[1], out, err);
  // render receives the remaining arguments and checks them itself; it writes only to err.
  if (!args.empty() && args[0] == "render") return render_skin({args.begin() + 1, args.end()}, err);
  err << usage;
  return 2;
}

}  // namespace skintool
