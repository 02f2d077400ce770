// The Wayland window of the POSIX program, which talks to the compositor itself. SDL draws a
// Wayland window through OpenGL, which a machine without a GPU runs in software, at tens of times
// the cost of the same show on X; here the picture goes to the compositor in shared-memory
// buffers, and each frame sends only the areas that changed. The buffers are in device pixels at
// the output's scale, so that on a desktop scaled to 200% each picture pixel is a square of whole
// device pixels and the compositor stretches nothing. The window takes the largest whole multiple
// of the picture that fits whatever size the compositor gives it (tiled, maximised, dragged, the
// whole screen), centred on black. Its decorations come from libdecor: the compositor's own where
// it offers them, libdecor's plugin's elsewhere. F11 and Alt+Enter toggle the whole screen, each
// toggle acting on the state the one before asked for; Esc leaves it, Ctrl-C breaks the show as in
// the terminal; closing the window, or the compositor going away, is a close request. The window
// carries the desktop entry's name as its app id.
#include <fcntl.h>
#include <libdecor.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "backends/posix/display.h"
#include "backends/posix/displays/wayland/wayland_rules.h"
#include "backends/posix/displays/window_common/quiet_stderr.h"
#include "backends/posix/displays/window_common/window_picture.h"
#include "backends/shared/window_keys.h"
#include "machine/changed_tiles.h"
#include "machine/early_end.h"
#include "machine/surface.h"

namespace intro::wayland {
namespace {

// Tried before the SDL window, which would reach a Wayland desktop through X11 or OpenGL.
constexpr int kWaylandPreference = 5;
constexpr int kDefaultRefreshHz = 60;
// How long the window waits for the compositor to give it its first size before it gives up.
constexpr int kFirstConfigureWaitMs = 2000;
// The changed rectangles a buffer may have to catch up on before it is drawn whole instead.
constexpr std::size_t kMostPendingRects = 512;
// While the compositor holds one buffer, the next frame goes to the other.
constexpr int kBuffers = 2;

struct Output {
  wl_output* output = nullptr;
  std::uint32_t name = 0;
  int scale = 1;
  int width_px = 0;
  int height_px = 0;
  int refresh_mhz = 0;
  bool surface_on = false;
};

// A shared-memory buffer of the window's size in device pixels, with what it has yet to catch up
// on from the frames drawn into the other buffer meanwhile.
struct Buffer {
  wl_buffer* buffer = nullptr;
  std::uint8_t* pixels = nullptr;
  std::size_t bytes = 0;
  int width_px = 0;
  int height_px = 0;
  bool held_by_compositor = false;
  bool drawn_whole_next = true;
  std::vector<SurfaceRect> pending;
};

struct Window {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  wl_seat* seat = nullptr;
  wl_keyboard* keyboard = nullptr;
  std::vector<Output> outputs;
  wl_surface* surface = nullptr;
  libdecor* decor = nullptr;
  libdecor_frame* frame = nullptr;
  xkb_context* keys_context = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* keys_state = nullptr;
  std::array<Buffer, kBuffers> buffers;
  // The window's inside in logical pixels, as the compositor last gave it, and the device pixels
  // to one logical pixel it is shown at.
  int width = 0;
  int height = 0;
  int scale = 1;
  int shown_scale = 0;
  bool configured = false;
  bool open = false;
  // Set when libdecor cannot decorate the window here (the compositor lacks what it needs).
  bool decor_failed = false;
  bool fullscreen_asked = false;
  // Set when the window needs drawing whole (resized, rescaled), and when a frame waits for a
  // buffer the compositor still holds.
  bool redraw_whole = true;
  bool frame_waiting = false;
  posix::WindowPicture picture;
  int laid_out_width_px = 0;
  int laid_out_height_px = 0;
};

Window window;

void DestroyBuffer(Buffer& buffer) {
  if (buffer.buffer != nullptr) wl_buffer_destroy(buffer.buffer);
  if (buffer.pixels != nullptr) munmap(buffer.pixels, buffer.bytes);
  buffer = Buffer{};
}

void OnBufferRelease(void* data, wl_buffer*) {
  static_cast<Buffer*>(data)->held_by_compositor = false;
}
const wl_buffer_listener kBufferListener = {.release = OnBufferRelease};

// A new buffer of the size, drawn whole at its first use; false when the memory cannot be had.
bool CreateBuffer(Buffer& buffer, int width_px, int height_px) {
  const int stride = width_px * 4;
  const std::size_t bytes = static_cast<std::size_t>(stride) * height_px;
  const int fd = memfd_create("intro-window", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return false;
  }
  void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(window.shm, fd, static_cast<std::int32_t>(bytes));
  buffer.buffer =
      wl_shm_pool_create_buffer(pool, 0, width_px, height_px, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  buffer.pixels = static_cast<std::uint8_t*>(pixels);
  buffer.bytes = bytes;
  buffer.width_px = width_px;
  buffer.height_px = height_px;
  buffer.held_by_compositor = false;
  buffer.drawn_whole_next = true;
  buffer.pending.clear();
  wl_buffer_add_listener(buffer.buffer, &kBufferListener, &buffer);
  return true;
}

// The largest scale of the outputs the window is on; before it is on any, of all outputs.
int ScaleNow() {
  int on_scale = 0;
  int any_scale = 1;
  for (const Output& output : window.outputs) {
    any_scale = std::max(any_scale, output.scale);
    if (output.surface_on) on_scale = std::max(on_scale, output.scale);
  }
  return on_scale > 0 ? on_scale : any_scale;
}

void RescaleIfNeeded() {
  const int scale = ScaleNow();
  if (scale == window.scale) return;
  window.scale = scale;
  window.redraw_whole = true;
}

// Output events.
void OnOutputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                      std::int32_t, const char*, const char*, std::int32_t) {}
void OnOutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                  std::int32_t height, std::int32_t refresh_mhz) {
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  auto& output = window.outputs[reinterpret_cast<std::uintptr_t>(data)];
  output.width_px = width;
  output.height_px = height;
  output.refresh_mhz = refresh_mhz;
}
void OnOutputDone(void*, wl_output*) {
  RescaleIfNeeded();
}
void OnOutputScale(void* data, wl_output*, std::int32_t scale) {
  window.outputs[reinterpret_cast<std::uintptr_t>(data)].scale = std::max(scale, 1);
}
const wl_output_listener kOutputListener = {
    .geometry = OnOutputGeometry,
    .mode = OnOutputMode,
    .done = OnOutputDone,
    .scale = OnOutputScale,
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

// Surface events: which outputs the window is on.
void MarkSurfaceOn(wl_output* entered, bool on) {
  for (Output& output : window.outputs) {
    if (output.output == entered) output.surface_on = on;
  }
  RescaleIfNeeded();
}
const wl_surface_listener kSurfaceListener = {
    .enter = [](void*, wl_surface*, wl_output* output) { MarkSurfaceOn(output, true); },
    .leave = [](void*, wl_surface*, wl_output* output) { MarkSurfaceOn(output, false); },
};

void SetFullscreen(bool fullscreen) {
  window.fullscreen_asked = fullscreen;
  if (fullscreen) {
    libdecor_frame_set_fullscreen(window.frame, nullptr);
  } else {
    libdecor_frame_unset_fullscreen(window.frame);
  }
}

// Keyboard events. Wayland sends no repeats of a held key: each key event is a press.
void OnKeymap(void*, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    close(fd);
    return;
  }
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (text == MAP_FAILED) return;
  xkb_keymap* keymap =
      xkb_keymap_new_from_string(window.keys_context, static_cast<const char*>(text),
                                 XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(text, size);
  if (keymap == nullptr) return;
  if (window.keys_state != nullptr) xkb_state_unref(window.keys_state);
  if (window.keymap != nullptr) xkb_keymap_unref(window.keymap);
  window.keymap = keymap;
  window.keys_state = xkb_state_new(keymap);
}
void OnKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
           std::uint32_t state) {
  if (state != WL_KEYBOARD_KEY_STATE_PRESSED || window.keys_state == nullptr) return;
  // Evdev codes are the X key codes less 8.
  const xkb_keysym_t symbol = xkb_state_key_get_one_sym(window.keys_state, key + 8);
  const auto modifier_on = [](const char* name) {
    return xkb_state_mod_name_is_active(window.keys_state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  const KeyPress press{.key = WindowKeyOf(symbol),
                       .control_down = modifier_on(XKB_MOD_NAME_CTRL),
                       .alt_down = modifier_on(XKB_MOD_NAME_ALT),
                       .repeated = false};
  switch (ActionOfKey(press, window.fullscreen_asked)) {
    case KeyAction::kBreak:
      RequestBreak();
      break;
    case KeyAction::kToggleFullscreen:
      SetFullscreen(!window.fullscreen_asked);
      break;
    case KeyAction::kLeaveFullscreen:
      SetFullscreen(false);
      break;
    case KeyAction::kNone:
      break;
  }
}
void OnModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                 std::uint32_t locked, std::uint32_t group) {
  if (window.keys_state != nullptr) {
    xkb_state_update_mask(window.keys_state, depressed, latched, locked, 0, 0, group);
  }
}
const wl_keyboard_listener kKeyboardListener = {
    .keymap = OnKeymap,
    .enter = [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
    .leave = [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
    .key = OnKey,
    .modifiers = OnModifiers,
    .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

void OnSeatCapabilities(void*, wl_seat* seat, std::uint32_t capabilities) {
  const bool has_keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (has_keyboard && window.keyboard == nullptr) {
    window.keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(window.keyboard, &kKeyboardListener, nullptr);
  } else if (!has_keyboard && window.keyboard != nullptr) {
    wl_keyboard_destroy(window.keyboard);
    window.keyboard = nullptr;
  }
}
const wl_seat_listener kSeatListener = {
    .capabilities = OnSeatCapabilities,
    .name = [](void*, wl_seat*, const char*) {},
};

void OnGlobal(void*, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
  const std::string_view named(interface);
  if (named == wl_compositor_interface.name && version >= 4) {
    window.compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (named == wl_shm_interface.name) {
    window.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (named == wl_seat_interface.name && window.seat == nullptr) {
    window.seat = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
    wl_seat_add_listener(window.seat, &kSeatListener, nullptr);
  } else if (named == wl_output_interface.name && version >= 2) {
    Output output;
    output.name = name;
    output.output = static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 3u)));
    window.outputs.push_back(output);
    // The listener finds its output by its place in the list, which only grows while open.
    wl_output_add_listener(output.output, &kOutputListener,
                           reinterpret_cast<void*>(window.outputs.size() - 1));
  }
}
void OnGlobalRemove(void*, wl_registry*, std::uint32_t name) {
  for (Output& output : window.outputs) {
    if (output.name != name) continue;
    output.surface_on = false;
    output.scale = 1;
    output.width_px = output.height_px = 0;
  }
  RescaleIfNeeded();
}
const wl_registry_listener kRegistryListener = {.global = OnGlobal,
                                                .global_remove = OnGlobalRemove};

// libdecor's events.
// While opening, the window is given up and SDL's tried; once open, the window is lost.
void OnDecorError(libdecor*, libdecor_error, const char*) {
  if (window.open) {
    RequestWindowClose();
  } else {
    window.decor_failed = true;
  }
}
// libdecor's interfaces end in entries kept for later versions, left empty.
libdecor_interface DecorInterface() {
  libdecor_interface interface {};
  interface.error = OnDecorError;
  return interface;
}
libdecor_interface decor_interface = DecorInterface();

void OnConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void*) {
  int width = 0;
  int height = 0;
  if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height) ||
      width <= 0 || height <= 0) {
    width = window.width;
    height = window.height;
  }
  libdecor_state* state = libdecor_state_new(width, height);
  libdecor_frame_commit(frame, state, configuration);
  libdecor_state_free(state);
  if (width != window.width || height != window.height) window.redraw_whole = true;
  window.width = width;
  window.height = height;
  window.configured = true;
}
void OnClose(libdecor_frame*, void*) {
  RequestWindowClose();
}
void OnCommit(libdecor_frame*, void*) {
  wl_surface_commit(window.surface);
}
libdecor_frame_interface FrameInterface() {
  libdecor_frame_interface interface {};
  interface.configure = OnConfigure;
  interface.close = OnClose;
  interface.commit = OnCommit;
  return interface;
}
libdecor_frame_interface frame_interface = FrameInterface();

// The first output's size in logical pixels, where it has told it.
PixelSize OutputSize() {
  for (const Output& output : window.outputs) {
    if (output.width_px > 0 && output.height_px > 0) {
      return {output.width_px / output.scale, output.height_px / output.scale};
    }
  }
  return {kSurfaceWidthPx + kDesktopMarginPx.width_px,
          kSurfaceHeightPx + kDesktopMarginPx.height_px};
}

void Close() {
  for (Buffer& buffer : window.buffers)
    DestroyBuffer(buffer);
  if (window.frame != nullptr) libdecor_frame_unref(window.frame);
  if (window.decor != nullptr) libdecor_unref(window.decor);
  if (window.surface != nullptr) wl_surface_destroy(window.surface);
  if (window.keyboard != nullptr) wl_keyboard_destroy(window.keyboard);
  if (window.keys_state != nullptr) xkb_state_unref(window.keys_state);
  if (window.keymap != nullptr) xkb_keymap_unref(window.keymap);
  if (window.keys_context != nullptr) xkb_context_unref(window.keys_context);
  for (const Output& output : window.outputs)
    wl_output_destroy(output.output);
  if (window.seat != nullptr) wl_seat_destroy(window.seat);
  if (window.shm != nullptr) wl_shm_destroy(window.shm);
  if (window.compositor != nullptr) wl_compositor_destroy(window.compositor);
  if (window.registry != nullptr) wl_registry_destroy(window.registry);
  if (window.display != nullptr) wl_display_disconnect(window.display);
  window = Window{};
  posix::RestoreStandardError();
}

bool OpenWindow() {
  window.display = wl_display_connect(nullptr);
  if (window.display == nullptr) return false;
  window.registry = wl_display_get_registry(window.display);
  wl_registry_add_listener(window.registry, &kRegistryListener, nullptr);
  // The globals, then the outputs' and the seat's first events.
  if (wl_display_roundtrip(window.display) < 0 || wl_display_roundtrip(window.display) < 0) {
    return false;
  }
  if (window.compositor == nullptr || window.shm == nullptr) return false;
  window.keys_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (window.keys_context == nullptr) return false;
  window.scale = ScaleNow();
  const PixelSize size = FirstWindowSize(OutputSize(), window.scale);
  window.width = size.width_px;
  window.height = size.height_px;
  window.surface = wl_compositor_create_surface(window.compositor);
  wl_surface_add_listener(window.surface, &kSurfaceListener, nullptr);
  window.decor = libdecor_new(window.display, &decor_interface);
  if (window.decor == nullptr) return false;
  window.frame = libdecor_decorate(window.decor, window.surface, &frame_interface, nullptr);
  if (window.frame == nullptr) return false;
  libdecor_frame_set_app_id(window.frame, INTRO_APP_ID);
  libdecor_frame_set_title(window.frame, "intro");
  libdecor_frame_set_min_content_size(window.frame, kSurfaceWidthPx / 4, kSurfaceHeightPx / 4);
  libdecor_frame_map(window.frame);
  for (int waited_ms = 0;
       !window.configured && !window.decor_failed && waited_ms < kFirstConfigureWaitMs;
       waited_ms += 10) {
    if (libdecor_dispatch(window.decor, 10) < 0) return false;
  }
  return window.configured && !window.decor_failed;
}

bool Open() {
  if (!posix::DisplayAllowed("window") ||
      !WaylandWindowWanted(std::getenv("WAYLAND_DISPLAY"), std::getenv("SDL_VIDEODRIVER"))) {
    return false;
  }
  posix::SilenceStandardError();
  if (!OpenWindow()) {
    Close();
    return false;
  }
  window.open = true;
  return true;
}

// The rectangles reach every buffer; the one drawn now catches up on what the frames drawn into
// the other meanwhile changed, or, with too much to catch up on, is drawn whole.
void NoteChanges(const std::vector<SurfaceRect>& rects) {
  for (Buffer& buffer : window.buffers) {
    if (buffer.drawn_whole_next) continue;
    buffer.pending.insert(buffer.pending.end(), rects.begin(), rects.end());
    if (buffer.pending.size() > kMostPendingRects) buffer.drawn_whole_next = true;
  }
}

Buffer* FreeBuffer(int width_px, int height_px) {
  for (Buffer& buffer : window.buffers) {
    if (buffer.buffer != nullptr && !buffer.held_by_compositor && buffer.width_px == width_px &&
        buffer.height_px == height_px) {
      return &buffer;
    }
  }
  for (Buffer& buffer : window.buffers) {
    if (buffer.buffer == nullptr && CreateBuffer(buffer, width_px, height_px)) return &buffer;
  }
  return nullptr;
}

void Present() {
  if (window.surface == nullptr || !window.configured) return;
  const int width_px = window.width * window.scale;
  const int height_px = window.height * window.scale;
  if (width_px != window.laid_out_width_px || height_px != window.laid_out_height_px) {
    // A buffer of the old size is no use any more; the compositor keeps showing what it holds
    // until the new one arrives.
    for (Buffer& buffer : window.buffers)
      DestroyBuffer(buffer);
    window.picture = posix::LayOutPicture(width_px, height_px);
    window.laid_out_width_px = width_px;
    window.laid_out_height_px = height_px;
  }
  NoteChanges(window.redraw_whole
                  ? std::vector<SurfaceRect>{{0, 0, kSurfaceWidthPx, kSurfaceHeightPx}}
                  : ChangedRects(Graphics().changed_tiles));
  window.redraw_whole = false;
  Buffer* buffer = FreeBuffer(width_px, height_px);
  window.frame_waiting = buffer == nullptr;
  if (buffer == nullptr) return;

  const auto colours = ShownColours();
  std::uint32_t shown[kPaletteEntries];
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    shown[entry] =
        0xFF000000u | colours[entry].red << 16 | colours[entry].green << 8 | colours[entry].blue;
  }
  const int pitch_bytes = buffer->width_px * 4;
  const bool whole = buffer->drawn_whole_next;
  if (whole) {
    std::fill_n(reinterpret_cast<std::uint32_t*>(buffer->pixels),
                static_cast<std::size_t>(buffer->width_px) * buffer->height_px, 0xFF000000u);
    buffer->pending = {{0, 0, kSurfaceWidthPx, kSurfaceHeightPx}};
  }
  posix::Convert(window.picture, buffer->pixels, pitch_bytes, buffer->pending, shown);
  if (window.shown_scale != window.scale) {
    wl_surface_set_buffer_scale(window.surface, window.scale);
    window.shown_scale = window.scale;
  }
  wl_surface_attach(window.surface, buffer->buffer, 0, 0);
  if (whole) {
    wl_surface_damage_buffer(window.surface, 0, 0, buffer->width_px, buffer->height_px);
  } else {
    for (const ShownArea& area : posix::ShownAreasOf(window.picture, buffer->pending)) {
      wl_surface_damage_buffer(window.surface, area.left_px, area.top_px, area.width_px,
                               area.height_px);
    }
  }
  wl_surface_commit(window.surface);
  buffer->held_by_compositor = true;
  buffer->drawn_whole_next = false;
  buffer->pending.clear();
  wl_display_flush(window.display);
}

// libdecor reads what the connection holds and handles it (its plugin's own events too) and
// sends what waits to go; a connection that fails is the compositor gone, which closes the show.
bool ServiceEvents() {
  if (window.display == nullptr) return false;
  while (true) {
    const int handled = libdecor_dispatch(window.decor, 0);
    if (handled < 0 || wl_display_get_error(window.display) != 0) {
      RequestWindowClose();
      return false;
    }
    if (handled == 0) break;
  }
  if (window.redraw_whole) return true;
  if (!window.frame_waiting) return false;
  for (const Buffer& buffer : window.buffers) {
    if (buffer.buffer == nullptr || !buffer.held_by_compositor) return true;
  }
  return false;
}

int EventDescriptor() {
  return window.display != nullptr ? wl_display_get_fd(window.display) : -1;
}

int RefreshHz() {
  for (const Output& output : window.outputs) {
    if (output.refresh_mhz > 0) return std::max(1, (output.refresh_mhz + 500) / 1000);
  }
  return kDefaultRefreshHz;
}

[[maybe_unused]] const bool kRegistered = posix::RegisterDisplay(posix::DisplayHooks{
    .preference = kWaylandPreference,
    .open = Open,
    .close = Close,
    .present = Present,
    .service_events = ServiceEvents,
    .event_fd = EventDescriptor,
    .refresh_hz = RefreshHz,
    .events_announced_on_fd = true,
});

}  // namespace
}  // namespace intro::wayland
