#include "tools/skin/render_command.h"

#include <memory>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/display/headless/display_headless.h"
#include "platform/event_loop/headless/event_loop_headless.h"
#include "skinner/forms/device_screen.h"
#include "skinner/forms/form.h"
#include "skinner/skin/properties.h"
#include "tools/skin/skin_file_check.h"

namespace skintool {
namespace {

constexpr const char* usage =
    "usage: tunewell-skin render FILE.skin FORM --screen WxH [--device pocketpc|smartphone] --png OUT.png\n";

struct RenderArgs {
  std::string skin, form, png;
  skinner::Point screen;
  skinner::DeviceKind device = skinner::DeviceKind::pocket_pc;
};

bool parse(const std::vector<std::string>& args, RenderArgs& out, std::ostream& err) {
  std::vector<std::string> positional;
  bool have_screen = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--screen" && has_value) {
      out.screen = skinner::parse_screen_size(liba::widen(args[++i]));
      if (out.screen == skinner::Point{}) {
        err << "tunewell-skin render: --screen wants WIDTHxHEIGHT, not " << args[i] << "\n";
        return false;
      }
      have_screen = true;
    } else if (a == "--device" && has_value) {
      const std::string& d = args[++i];
      if (d != "pocketpc" && d != "smartphone") {
        err << "tunewell-skin render: --device is pocketpc or smartphone, not " << d << "\n";
        return false;
      }
      out.device = d == "smartphone" ? skinner::DeviceKind::smartphone : skinner::DeviceKind::pocket_pc;
    } else if (a == "--png" && has_value) {
      out.png = args[++i];
    } else if (a.rfind("--", 0) == 0) {
      err << usage;
      return false;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2 || !have_screen || out.png.empty()) {
    err << usage;
    return false;
  }
  out.skin = positional[0];
  out.form = positional[1];
  return true;
}

}  // namespace

int render_skin(const std::vector<std::string>& args, std::ostream& err) {
  RenderArgs a;
  if (!parse(args, a, err)) return 2;
  // Refused with dump's one line before the program's loader, which would only call the
  // skin invalid, sees it.
  if (CheckedBlob checked; !checked.read(a.skin, err)) return 1;

  skinner::Properties properties(os::from_native_path(a.skin), a.screen, a.device);
  if (!properties.is_valid()) {
    err << a.skin << ": the skin does not load (a picture is missing or cannot be decoded)\n";
    return 1;
  }
  const std::u16string kind = liba::utf8_to_utf16(a.form);
  if (kind.empty() || properties.impl().choose_form(kind) == 0) {
    err << a.skin << ": no form " << a.form << " suits a " << (a.device == skinner::DeviceKind::smartphone ? "smartphone" : "pocketpc")
        << " screen of " << a.screen.x << "x" << a.screen.y << "\n";
    return 1;
  }

  platform::EventLoopHeadless loop;
  auto display = std::make_unique<platform::DisplayHeadless>(a.screen.x, a.screen.y, &loop);
  platform::DisplayHeadless& shown = *display;
  {
    skinner::DeviceScreen screen(loop, std::move(display), a.device);
    skinner::Form form(nullptr, properties, kind, nullptr);
    loop.run_until_idle();
    screen.update();
    if (!shown.save_png(a.png)) {
      err << a.png << ": cannot be written\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace skintool
