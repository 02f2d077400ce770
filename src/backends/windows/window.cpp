// The Windows program's window: the surface shown through the palette by GDI, from an 8-bit
// picture (a DIB section) with a 16-entry colour table scaled by StretchBlt, at the largest 4:3
// size the window allows and centred on black; on the whole screen (F11, Alt+Enter; Esc leaves it)
// at the largest whole multiple of 640x480 that fits. It opens at the largest whole multiple of
// 640x480 that fits the work area. Only the tiles changed since the picture was last shown are
// copied and sent; a palette change sends it whole.
//
// The window lives on a thread of its own, which handles its messages: Windows moves and sizes a
// window in a loop of its own, and while the user drags it the show's pauses must still end on
// time. The show's thread has the window's thread show the surface, with a message sent and
// waited for (sent messages are handled in that loop too), so that all drawing into the window is
// done by the thread that owns it, as wine needs to send it to the screen; the window's thread
// also repaints from the picture whenever Windows asks, even while the show is busy drawing. A
// close request and Ctrl-C typed in the window wake the show's pause.
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <vector>

#include "backends/shared/picture_layout.h"
#include "backends/windows/process.h"
#include "backends/windows/window_rules.h"
#include "machine/changed_tiles.h"
#include "machine/early_end.h"
#include "machine/surface.h"

namespace intro::windows {
namespace {

// The first icon of the program's resources.
constexpr int kIconResource = 1;
constexpr UINT kCloseWindowMessage = WM_APP + 1;
constexpr UINT kPresentMessage = WM_APP + 2;
constexpr int kMinimumClientWidthPx = kSurfaceWidthPx / 4;
constexpr int kMinimumClientHeightPx = kSurfaceHeightPx / 4;
constexpr wchar_t kWindowClass[] = L"intro";
constexpr wchar_t kTitle[] = L"intro";

struct DibHeader {
  BITMAPINFOHEADER header;
  RGBQUAD colours[kPaletteEntries];
};

// The window thread's: the picture as last shown (an 8-bit DIB section with a 16-entry colour
// table, selected into a memory DC), its place in the window and the window's state.
HDC picture_dc = nullptr;
HBITMAP picture_bitmap = nullptr;
HGDIOBJ bitmap_replaced = nullptr;
// The DIB section's pixels, top-down, 640 bytes a row.
std::uint8_t* picture_pixels = nullptr;
std::array<Rgb, kPaletteEntries> picture_colours{};
// The picture's format and colour table, which a shrunk picture's rows are drawn with too.
DibHeader picture_format{};
PicturePlace place{};
PictureGrid grid{};
int client_width_px = 0;
int client_height_px = 0;
bool fullscreen = false;

HWND window = nullptr;
HANDLE window_thread = nullptr;
HANDLE window_ready = nullptr;
bool window_opened = false;
// Set by the window's thread once the session ends, while it waits for the process to end.
std::atomic<bool> session_ending{false};
// Read by the show's thread, written by the window's as the window moves between monitors.
std::atomic<int> refresh_hz{RefreshHz(0)};
// The window's place before it took the whole screen.
WINDOWPLACEMENT windowed_placement{};

void LayOut(int width_px, int height_px) {
  client_width_px = width_px;
  client_height_px = height_px;
  place = PlacePicture(width_px, height_px, fullscreen);
  grid = GridOf(place);
}

// The window's pixels `shown` of a picture shown smaller than the surface, each in the colour that
// stands out where it lies, so that lines one pixel wide stay visible.
void DrawShrunk(HDC dc, const ShownArea& shown) {
  const int stride_px = (shown.width_px + 3) / 4 * 4;
  std::vector<std::uint8_t> shown_pixels(static_cast<std::size_t>(stride_px) * shown.height_px);
  const ShownColourClasses classes = ClassesOf(picture_colours);
  const std::vector<int> column_sources = FirstSources(place.width_px, kSurfaceWidthPx);
  const std::vector<int> row_sources = FirstSources(place.height_px, kSurfaceHeightPx);
  for (int y = 0; y < shown.height_px; ++y) {
    for (int x = 0; x < shown.width_px; ++x) {
      shown_pixels[static_cast<std::size_t>(y) * stride_px + x] = StandOutColour(
          picture_pixels, kSurfaceWidthPx, column_sources, row_sources,
          shown.left_px + x - place.left_px, shown.top_px + y - place.top_px, classes);
    }
  }
  DibHeader format = picture_format;
  format.header.biWidth = shown.width_px;
  format.header.biHeight = -shown.height_px;
  StretchDIBits(dc, shown.left_px, shown.top_px, shown.width_px, shown.height_px, 0, 0,
                shown.width_px, shown.height_px, shown_pixels.data(),
                reinterpret_cast<const BITMAPINFO*>(&format), DIB_RGB_COLORS, SRCCOPY);
}

// Draws the picture's part `rect` into the window.
void DrawPart(HDC dc, const SurfaceRect& rect) {
  const ShownArea shown = ShownAreaOf(grid, rect);
  if (shown.width_px <= 0 || shown.height_px <= 0) return;
  if (Shrinks(place)) {
    DrawShrunk(dc, ShrunkAreaOf(grid, rect));
    return;
  }
  StretchBlt(dc, shown.left_px, shown.top_px, shown.width_px, shown.height_px, picture_dc,
             rect.left_px, rect.top_px, rect.right_px - rect.left_px, rect.bottom_px - rect.top_px,
             SRCCOPY);
}

// The black around the picture and the picture itself.
void DrawWhole(HDC dc) {
  const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const RECT bands[] = {
      {0, 0, client_width_px, place.top_px},
      {0, place.top_px + place.height_px, client_width_px, client_height_px},
      {0, place.top_px, place.left_px, place.top_px + place.height_px},
      {place.left_px + place.width_px, place.top_px, client_width_px,
       place.top_px + place.height_px},
  };
  for (const RECT& band : bands) {
    if (band.right > band.left && band.bottom > band.top) FillRect(dc, &band, black);
  }
  DrawPart(dc, SurfaceRect{0, 0, kSurfaceWidthPx, kSurfaceHeightPx});
}

void ToggleFullscreen(HWND hwnd) {
  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (!fullscreen) {
    windowed_placement.length = sizeof(windowed_placement);
    if (!GetWindowPlacement(hwnd, &windowed_placement) ||
        !GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) {
      return;
    }
    fullscreen = true;
    SetWindowLongPtrW(hwnd, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW));
    const RECT& area = monitor.rcMonitor;
    SetWindowPos(hwnd, HWND_TOP, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  } else {
    fullscreen = false;
    SetWindowLongPtrW(hwnd, GWL_STYLE, style | WS_OVERLAPPEDWINDOW);
    SetWindowPlacement(hwnd, &windowed_placement);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  }
  RECT client{};
  GetClientRect(hwnd, &client);
  LayOut(client.right, client.bottom);
  InvalidateRect(hwnd, nullptr, FALSE);
}

// The refresh rate of the monitor the window is on.
void ReadRefreshRate(HWND hwnd) {
  MONITORINFOEXW monitor{};
  monitor.cbSize = sizeof(monitor);
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor) &&
      EnumDisplaySettingsW(monitor.szDevice, ENUM_CURRENT_SETTINGS, &mode)) {
    refresh_hz = RefreshHz(static_cast<int>(mode.dmDisplayFrequency));
  }
}

// Copies the changed tiles into the picture, or the whole surface with a new palette, and draws
// them into the window.
void Present(HWND hwnd) {
  const std::array<Rgb, kPaletteEntries> colours = ShownColours();
  const bool whole = colours != picture_colours;
  if (whole) {
    picture_colours = colours;
    RGBQUAD table[kPaletteEntries];
    for (int entry = 0; entry < kPaletteEntries; ++entry) {
      table[entry] = RGBQUAD{colours[entry].blue, colours[entry].green, colours[entry].red, 0};
    }
    SetDIBColorTable(picture_dc, 0, kPaletteEntries, table);
    std::copy(std::begin(table), std::end(table), std::begin(picture_format.colours));
  }
  const std::vector<SurfaceRect> rects =
      whole ? std::vector<SurfaceRect>{{0, 0, kSurfaceWidthPx, kSurfaceHeightPx}}
            : ChangedRects(Graphics().changed_tiles);
  const auto& pixels = Graphics().pixels;
  for (const SurfaceRect& rect : rects) {
    const auto width = static_cast<std::size_t>(rect.right_px - rect.left_px);
    for (int y = rect.top_px; y < rect.bottom_px; ++y) {
      const std::size_t start = static_cast<std::size_t>(y) * kSurfaceWidthPx + rect.left_px;
      std::memcpy(picture_pixels + start, &pixels[start], width);
    }
  }
  const HDC dc = GetDC(hwnd);
  if (dc == nullptr) return;
  SetStretchBltMode(dc, COLORONCOLOR);
  for (const SurfaceRect& rect : rects)
    DrawPart(dc, rect);
  ReleaseDC(hwnd, dc);
  GdiFlush();
}

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      RequestWindowClose();
      WakeWait();
      return 0;
    case WM_ENDSESSION:
      // Logoff or shutdown, which Windows tells a program with windows here rather than through
      // its console, ending it once this returns or a few seconds later: the show's thread ends
      // it with 255 meanwhile, as at a break, and leaves this thread to end with the process.
      // Until then the show's thread may still have the picture shown, with a message sent here.
      if (wparam != FALSE) {
        session_ending = true;
        RequestBreak();
        WakeWait();
        for (;;) {
          MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_SENDMESSAGE);
          MSG sent;
          PeekMessageW(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
      }
      return 0;
    case kCloseWindowMessage:
      DestroyWindow(hwnd);
      return 0;
    case kPresentMessage:
      Present(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // AltGr comes as Ctrl and Alt together, which only the keys' own states tell.
      const bool alt_down = GetKeyState(VK_MENU) < 0;
      const bool repeated = (lparam & (LPARAM{1} << 30)) != 0;
      const KeyPress press{.key = WindowKeyOf(static_cast<unsigned>(wparam)),
                           .control_down = GetKeyState(VK_CONTROL) < 0,
                           .alt_down = alt_down,
                           .repeated = repeated};
      switch (ActionOfKey(press, fullscreen)) {
        case KeyAction::kToggleFullscreen:
        case KeyAction::kLeaveFullscreen:
          ToggleFullscreen(hwnd);
          return 0;
        case KeyAction::kBreak:
          RequestBreak();
          WakeWait();
          return 0;
        case KeyAction::kNone:
          break;
      }
      break;
    }
    case WM_SYSCHAR:
      // Alt+Enter has been handled; left to the default it would sound the alarm.
      if (wparam == '\r') return 0;
      break;
    case WM_SIZE:
      LayOut(LOWORD(lparam), HIWORD(lparam));
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      // WM_PAINT paints every pixel itself.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      const HDC dc = BeginPaint(hwnd, &paint);
      SetStretchBltMode(dc, COLORONCOLOR);
      DrawWhole(dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_GETMINMAXINFO: {
      RECT frame{0, 0, kMinimumClientWidthPx, kMinimumClientHeightPx};
      AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      limits->ptMinTrackSize = POINT{frame.right - frame.left, frame.bottom - frame.top};
      return 0;
    }
    case WM_DPICHANGED: {
      // Moved to a monitor of another scale: Windows proposes the same size there.
      const RECT* proposed = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd, nullptr, proposed->left, proposed->top, proposed->right - proposed->left,
                   proposed->bottom - proposed->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_DISPLAYCHANGE:
    case WM_MOVE:
      ReadRefreshRate(hwnd);
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// Opens the window at its size on the primary monitor's work area, centred there.
HWND CreateShowWindow() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = WindowProcedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
  window_class.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource),
                                                       IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                       GetSystemMetrics(SM_CYSMICON), 0));
  window_class.lpszClassName = kWindowClass;
  RegisterClassExW(&window_class);
  const HWND hwnd =
      CreateWindowExW(0, kWindowClass, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                      kSurfaceWidthPx, kSurfaceHeightPx, nullptr, nullptr, instance, nullptr);
  if (hwnd == nullptr) return nullptr;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  RECT outer{};
  RECT inner{};
  if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor) &&
      GetWindowRect(hwnd, &outer) && GetClientRect(hwnd, &inner)) {
    // The frame as this window has it, at the monitor's own scale.
    const int frame_width_px = (outer.right - outer.left) - inner.right;
    const int frame_height_px = (outer.bottom - outer.top) - inner.bottom;
    const RECT& work = monitor.rcWork;
    const PixelSize size = WindowSizeFitting({work.right - work.left, work.bottom - work.top},
                                             {frame_width_px, frame_height_px});
    const int width_px = size.width_px + frame_width_px;
    const int height_px = size.height_px + frame_height_px;
    SetWindowPos(hwnd, nullptr, work.left + (work.right - work.left - width_px) / 2,
                 work.top + std::max(0L, (work.bottom - work.top - height_px) / 2), width_px,
                 height_px, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ReadRefreshRate(hwnd);
  return hwnd;
}

DWORD WINAPI RunWindow(void*) {
  window = CreateShowWindow();
  window_opened = window != nullptr;
  if (window_opened) {
    RECT client{};
    GetClientRect(window, &client);
    LayOut(client.right, client.bottom);
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    UpdateWindow(window);
  }
  SetEvent(window_ready);
  if (!window_opened) return 0;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

// A black picture with an all-black colour table, so that the first present sends it whole.
bool MakePicture() {
  picture_format = DibHeader{};
  DibHeader& format = picture_format;
  format.header.biSize = sizeof(BITMAPINFOHEADER);
  format.header.biWidth = kSurfaceWidthPx;
  // Negative: top-down, row 0 first, as the surface.
  format.header.biHeight = -kSurfaceHeightPx;
  format.header.biPlanes = 1;
  format.header.biBitCount = 8;
  format.header.biCompression = BI_RGB;
  format.header.biClrUsed = kPaletteEntries;
  void* bits = nullptr;
  picture_dc = CreateCompatibleDC(nullptr);
  picture_bitmap = CreateDIBSection(picture_dc, reinterpret_cast<const BITMAPINFO*>(&format),
                                    DIB_RGB_COLORS, &bits, nullptr, 0);
  if (picture_dc == nullptr || picture_bitmap == nullptr) return false;
  bitmap_replaced = SelectObject(picture_dc, picture_bitmap);
  picture_pixels = static_cast<std::uint8_t*>(bits);
  std::memset(picture_pixels, 0, static_cast<std::size_t>(kSurfaceWidthPx) * kSurfaceHeightPx);
  picture_colours = {};
  return true;
}

void FreePicture() {
  if (picture_dc != nullptr && bitmap_replaced != nullptr)
    SelectObject(picture_dc, bitmap_replaced);
  if (picture_bitmap != nullptr) DeleteObject(picture_bitmap);
  if (picture_dc != nullptr) DeleteDC(picture_dc);
  picture_dc = nullptr;
  picture_bitmap = nullptr;
  bitmap_replaced = nullptr;
  picture_pixels = nullptr;
}

}  // namespace

void CloseShowWindow() {
  // The window's thread waits for the process to end with the session, and the window with it.
  if (window_thread == nullptr || session_ending) return;
  if (window != nullptr) PostMessageW(window, kCloseWindowMessage, 0, 0);
  WaitForSingleObject(window_thread, INFINITE);
  CloseHandle(window_thread);
  window_thread = nullptr;
  window = nullptr;
  FreePicture();
}

bool OpenShowWindow() {
  if (!MakePicture()) {
    FreePicture();
    return false;
  }
  if (window_ready == nullptr) window_ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  window_thread = CreateThread(nullptr, 0, RunWindow, nullptr, 0, nullptr);
  if (window_thread == nullptr) {
    FreePicture();
    return false;
  }
  WaitForSingleObject(window_ready, INFINITE);
  if (!window_opened) CloseShowWindow();
  return window_opened;
}

void PresentInWindow() {
  SendMessageW(window, kPresentMessage, 0, 0);
}

int WindowRefreshHz() {
  return refresh_hz;
}

}  // namespace intro::windows
