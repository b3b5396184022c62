/*
 * Binds the engine to the page's script object Module.torvanPage through Emscripten's inline
 * JavaScript, and wraps each binding in a plain C++ function. Most calls turn their arguments into
 * JSON text and call a page method named by a string. Queries that need one number go through a
 * single int-returning binding. Events come back as JSON strings allocated on the module heap and
 * freed here. The two async bindings suspend the engine's stack under ASYNCIFY while the browser
 * runs on, and pixel buffers cross as views or copies of the WebAssembly heap.
 */
#include "platform/web/page_bridge.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

// clang-format off
EM_ASYNC_JS(void, torvan_page_await_frame, (), {
  await Module.torvanPage.nextFrame();
});
// A zero-delay setTimeout resolves only after the browser has taken a turn of its event loop, so
// queued input and painting run before the engine resumes.
EM_ASYNC_JS(void, torvan_page_yield, (), {
  await new Promise((resolve) => setTimeout(resolve, 0));
});
// The string comes from allocateUTF8 on the module heap, so the caller owns it and must free it. A
// null result means the queue is empty.
EM_JS(char*, torvan_page_next_event, (int dialog), {
  const e = dialog ? Module.torvanPage.nextDialogAction() : Module.torvanPage.nextEvent();
  return e ? allocateUTF8(JSON.stringify(e)) : 0;
});
// subarray is a view over HEAPU8, not a copy, so the page reads the buffer as it is at that
// moment. The view spans w*h*4 bytes, for example 800*600*4 = 1,920,000.
EM_JS(void, torvan_page_present, (const void* rgba, int w, int h, int x, int y, int aw, int ah), {
  Module.torvanPage.present(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h, x, y, aw, ah);
});
EM_JS(void, torvan_page_call, (const char* name, const char* json), {
  Module.torvanPage[UTF8ToString(name)](JSON.parse(UTF8ToString(json)));
});
// The "| 0" coerces the page's result to a 32-bit integer, so an undefined result becomes 0.
EM_JS(int, torvan_page_int, (const char* name), {
  return Module.torvanPage[UTF8ToString(name)]() | 0;
});
// slice copies the pixels, so the caller may free its temporary buffer as soon as this returns.
EM_JS(void, torvan_page_picture, (int control, const void* rgba, int w, int h), {
  Module.torvanPage.dialogPicture(control, HEAPU8.slice(rgba, rgba + w * h * 4), w, h);
});
// out must point to three ints. out >> 2 turns the byte address into an HEAP32 index.
EM_JS(void, torvan_page_to_scene, (double x, double y, int* out), {
  const p = Module.torvanPage.pageToScene(x, y);
  HEAP32[out >> 2] = p.x;
  HEAP32[(out >> 2) + 1] = p.y;
  HEAP32[(out >> 2) + 2] = p.onPicture ? 1 : 0;
});
EM_JS(void, torvan_page_from_scene, (int x, int y, int* out), {
  const p = Module.torvanPage.sceneToPage(x, y);
  HEAP32[out >> 2] = p.x;
  HEAP32[(out >> 2) + 1] = p.y;
});
// clang-format on

namespace torvan::page {

namespace {

void call(const char* name, const Json& args) {
  torvan_page_call(name, jsonText(args).c_str());
}

int integer(const char* name) {
  return torvan_page_int(name);
}

// The unique_ptr frees the heap string on every path. The parse does not throw: bad JSON or a
// non-object gives an empty object rather than nullopt, so a caller that loops until nullopt skips
// it and goes on draining.
std::optional<Json> pull(int dialog) {
  std::unique_ptr<char, decltype(&std::free)> text(torvan_page_next_event(dialog), &std::free);
  if (!text) return std::nullopt;
  Json e = Json::parse(text.get(), nullptr, false);
  if (e.is_discarded() || !e.is_object()) return Json::object();
  return e;
}

}  // namespace

void awaitFrame() {
  torvan_page_await_frame();
}

void yieldNow() {
  torvan_page_yield();
}

double now() {
  return emscripten_get_now();
}

std::optional<Json> nextEvent() {
  return pull(0);
}

std::optional<Json> nextDialogAction() {
  return pull(1);
}

void present(const std::uint8_t* rgba, int width, int height, Rect area) {
  torvan_page_present(rgba, width, height, area.x, area.y, area.w, area.h);
}

void setOffset(int dx, int dy) {
  call("setOffset", {{"x", dx}, {"y", dy}});
}

void showMessage(const std::string& caption, const std::string& text, int icon, bool okCancel) {
  call("showMessage",
       {{"caption", caption}, {"text", text}, {"icon", icon}, {"okCancel", okCancel}});
}

int messageAnswer() {
  return integer("messageAnswer");
}

void showMenu(const Json& items, Point at) {
  call("showMenu", {{"items", items}, {"x", at.x}, {"y", at.y}});
}

int menuAnswer() {
  return integer("menuAnswer");
}

void showDialog(const Json& dialog) {
  call("showDialog", dialog);
}

void closeDialog() {
  // An empty object is sent because the page side JSON-parses every argument.
  call("closeDialog", Json::object());
}

void dialogPicture(int control, const std::uint8_t* rgba, int width, int height) {
  torvan_page_picture(control, rgba, width, height);
}

void setToolStrip(const Json& state) {
  call("setToolStrip", state);
}

Point sceneToPage(Point scene) {
  int out[2] = {};
  torvan_page_from_scene(scene.x, scene.y, out);
  return {out[0], out[1]};
}

Point pageToScene(double x, double y, bool& onPicture) {
  int out[3] = {};
  torvan_page_to_scene(x, y, out);
  // The third slot is written as 1 or 0, so any nonzero value means the point was on the picture.
  onPicture = out[2] != 0;
  return {out[0], out[1]};
}

Point screenSize() {
  return {integer("screenWidth"), integer("screenHeight")};
}

bool enterFullScreen() {
  return integer("enterFullScreen") != 0;
}

void leaveFullScreen() {
  // The page's result is discarded; this only uses integer to call a method that takes no
  // arguments.
  integer("leaveFullScreen");
}

void touchRing(bool shown, double x, double y, double progress) {
  call("touchRing", {{"shown", shown}, {"x", x}, {"y", y}, {"progress", progress}});
}

void ended(const std::string& failure) {
  call("ended", {{"failure", failure}});
}

bool dumpWanted() {
  return integer("dumpWanted") != 0;
}

void dumpReady(const std::string& json) {
  call("dumpReady", {{"dump", json}});
}

}  // namespace torvan::page
