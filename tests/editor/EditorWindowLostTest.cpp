// The editor's window lost without the host asking: its X client killed, or its window destroyed, from
// another connection. The host is told once (gui.closed, destroyed), destroys the editor and makes a new one
// that works, and nothing of the lost editor stays registered or open.
#include "EditorWindowFixture.h"

namespace editor_e2e
{
namespace
{
// Runs what another X client does to the editor's window, and waits until the server has done it.
void FromOutside(const std::function<void(xcb_connection_t*)>& act)
{
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(c), 0);
  act(c);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
}

TEST_F(EditorWindow, AWindowLostFromOutsideIsReportedOnceAndANewEditorWorks)
{
  struct Case
  {
    const char* what;
    void (*lose)(xcb_connection_t*, xcb_window_t);
  } cases[] = {
      {"its client killed", [](xcb_connection_t* c, xcb_window_t w) { xcb_kill_client(c, w); }},
      {"its window destroyed", [](xcb_connection_t* c, xcb_window_t w) { xcb_destroy_window(c, w); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Load();
    const qfhost::HostContext& host = mInstance->Host();
    const size_t fds = OpenDescriptors().size();
    ASSERT_TRUE(mHost->Open());
    // The instance's own timer runs from here until the instance goes; the editor adds none.
    const size_t timers = host.Timers().size();
    const xcb_window_t editor = mHost->EditorWindow();
    ASSERT_NE(editor, XCB_WINDOW_NONE);

    FromOutside([&](xcb_connection_t* x) { c.lose(x, editor); });
    ASSERT_TRUE(mHost->PumpUntil([&] { return host.Calls().guiClosed > 0; }, 3000)) << "gui.closed";
    // Later events and ticks tell the host nothing more.
    mHost->Pump(200);
    EXPECT_EQ(host.Calls().guiClosedWasDestroyed, std::vector<bool>{true});
    EXPECT_TRUE(host.Calls().threadViolations.empty());
    EXPECT_TRUE(host.Fds().empty()) << "the lost connection is no longer watched";
    EXPECT_EQ(mHost->EditorWindow(), XCB_WINDOW_NONE);
    EXPECT_GT(ProcessNoise(), 0.0);

    // The host acknowledges with destroy, then opens a new editor in the same window.
    mHost->Close();
    EXPECT_EQ(host.Timers().size(), timers);
    EXPECT_EQ(OpenDescriptors().size(), fds) << "the lost editor's connection is closed";
    ASSERT_TRUE(mHost->Open());
    EXPECT_NE(mHost->EditorWindow(), XCB_WINDOW_NONE);
    mHost->Click(57, 111);
    Flush();
    EXPECT_EQ(Text(kLabels), "on");
    mHost->Close();
    EXPECT_EQ(host.Calls().guiClosed, 1u);
    EXPECT_TRUE(host.Fds().empty());
    EXPECT_EQ(host.Timers().size(), timers);
    mHost.reset();
    mInstance.reset();
  }
}
} // namespace
} // namespace editor_e2e
