#pragma once
// The names of a picture's files and which sets of them make a picture: the rule the
// loader follows (BitmapRep::load), written once for the loader's messages and for the
// skin compiler, which refuses a source whose pictures the loader could not use.
//
// A picture called N has files named N, then optionally "_x2", "_x3" or "_x4" (drawn for
// that scale), then optionally "_1" (its hard mask) or "_8" (its alpha mask), then an
// extension: ".gif" or ".bmp" inside the skin archive, ".png", ".bmp", ".gif" or ".jpg"
// in the folder beside it. At scale s the loader takes the colour image N_x<s> when there
// is one, else N magnified s times, and a mask only together with its own colour image.
// So a picture loads at every scale exactly when it has a colour image N.<extension>:
// one with only masks, or only images drawn for other scales, has none at scale 1.
//
// Names are compared as the loader asks for them: exactly (the archive also matches them
// without regard to case).
//
// Threads: any thread; pure functions.
#include <span>
#include <string>
#include <string_view>

namespace skinner {

// The extensions the loader tries for one name, in its order.
inline constexpr std::u16string_view archive_picture_extensions[] = {u".gif", u".bmp"};
inline constexpr std::u16string_view folder_picture_extensions[] = {u".png", u".bmp", u".gif", u".jpg"};

// Why `name` cannot name a picture, or empty when it can. A name is joined to the skin's
// folder, so one that is empty, holds a separator ('/' or '\'), a "..", or a control
// character could reach a file outside the skin or a different one.
std::u16string picture_name_problem(std::u16string_view name);

// The name of the image drawn for `scale`: N + "_x" + scale (N itself for scale 1).
std::u16string picture_variant_name(std::u16string_view name, int scale);

// Why `files` (bare file names, as in the archive or the folder; names of other pictures
// may be among them) give the loader no picture `name` at `scale` (1 to 4); empty when
// they give one. The reason names the files the picture has and the ones it lacks, for
// example "only a mask (logo_1.bmp), none of logo.gif, .bmp, .png or .jpg". Empty at
// scale 1 means usable at every scale.
std::u16string picture_files_problem(std::u16string_view name, std::span<const std::u16string> files, int scale);

}  // namespace skinner
