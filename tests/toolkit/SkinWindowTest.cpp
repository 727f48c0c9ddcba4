// Skinned windows built from a layout of a scratch skin archive, driven on
// the test's own thread under the build's virtual display.
#include "toolkit/CEditUI.h"
#include "toolkit/CProgressUI.h"
#include "toolkit/CRichEditUI.h"
#include "toolkit/CTreeViewUI.h"
#include "toolkit/TriStateTree.h"
#include "toolkit/WindowImplBase.h"

#include "tests/config/ZipTestWriter.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowDriver.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DuiLib;
using testsupport::PumpMessagesUntil;

namespace {

// Drives real skinned windows through a small page and compares what the toolkit reports with what
// the native windows show. The layout below goes into a zip that ScratchSkin writes and registers;
// TestWindow then opens it by file name and records the notifications, keys and timer messages it
// gets. The tests click, type or call the controls, pump the thread's messages, and read those
// records. The toolkit settings are static, so a skin has to exist before its windows open and
// outlive them. The positions, names and order of the controls are repeated as literals in the
// tests.
const char kLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,300" caption="0,0,0,40" bkcolor="#FFFFFFFF">
  <Font id="0" name="No Such Face;Tahoma" size="13"/>
  <Control name="Back" pos="0,0,400,300" bkimage="msg_info.png"/>
  <Label name="Title" pos="10,0,200,40" textid="5000" text="fallback"/>
  <Label name="Untitled" pos="200,0,300,40" textid="5999" text="literal"/>
  <Button name="Go" pos="10,50,90,80" text="Go" normalimage="file='button.png' source='98,240,186,270'"/>
  <CheckBox name="Box" pos="100,50,200,80" text="Box" normalimage="blue_unchecked.png" selectedimage="blue_checked.png"/>
  <Edit name="Path" pos="10,90,390,120"/>
  <RichEdit name="Rich" pos="10,130,190,200"/>
  <Progress name="Bar" pos="10,210,390,218"/>
  <TreeView name="Tree" pos="200,130,390,200"/>
  <Label name="Hidden" pos="10,230,100,250" text="hidden" visible="false"/>
  <Button name="Shut" pos="360,0,400,40" text="x"/>
  <Button name="Gone" pos="210,50,290,80" text="Gone" visible="false"/>
  <Button name="Off" pos="300,50,390,80" text="Off" enabled="false"/>
  <Label name="Caption" pos="10,260,200,280" showtitle="true"/>
</Window>
)";

// A scratch skin archive with the layout and a few pictures of the skin.
class ScratchSkin {
public:
    // Writes the archive before the resource path is set, so a window opened afterwards finds it.
    // Only text 5000 is registered: the label with textid 5000 shows Hello, while the one with
    // 5999 falls back to its literal text.
    ScratchSkin()
    {
        std::vector<ziptest::Entry> entries = {ziptest::File("TestPage.xml", kLayout)};
        // The layout does not mention blue_halfChecked.png; it is packed as well because the tree
        // tests give an item a half-checked box.
        for (const char* picture : {"msg_info.png", "button.png", "blue_checked.png", "blue_unchecked.png", "blue_halfChecked.png"}) {
            // The iterator pair widens the name one char at a time, which is right for plain ASCII
            // names like these.
            const std::wstring path = testsupport::Fixture(L"..\\skin\\images\\" + std::wstring(picture, picture + strlen(picture)));
            entries.push_back(ziptest::File(picture, testsupport::ReadBytes(path)));
        }
        testsupport::WriteBytes(dir / L"test.zip", ziptest::BuildZip(entries));
        CPaintManagerUI::SetResourcePath(dir.Path());
        CPaintManagerUI::AddMultiLanguageString(5000, L"Hello");
    }
    // Undoes the static settings so that the next test starts without them. The body runs before
    // the member dir is destroyed, so the skin is released before its folder object goes. Tests
    // declare the skin before their windows, which makes it the last to be destroyed.
    ~ScratchSkin()
    {
        CPaintManagerUI::Term();
        CPaintManagerUI::RemoveAllMultiLanguageString();
        CPaintManagerUI::SetResourcePath(L"");
    }
    testsupport::ScratchDir dir;
};

// A window that turns each overridden hook into a record the tests can read. The starting values
// matter: flags that a test expects to be false begin as true, so a hook that never ran cannot
// pass for a right result.
class TestWindow : public WindowImplBase {
public:
    // One entry per notification in order of arrival, as type, colon and sender name, for example
    // click:Go. The windowinit notification is left out, so tests can compare exact counts without
    // regard to when the first paint came.
    std::vector<std::wstring> notes;
    // Keys handed to ResponseDefaultKeyEvent, in order. Keys that the toolkit deals with elsewhere
    // do not appear here.
    std::vector<WPARAM> keys;
    int windowInits = 0;
    int timers = 0;
    int destroyed = 0;
    bool consumeKeys = true;
    bool boxSelectedAtClick = true;
    HWND ownerAtTimer = nullptr;
    bool ownerEnabledAtTimer = true;

    // A popup without a frame has a client area as large as the window, so the layout's 400 by 300
    // is also the client size. Returns null when the window could not be created.
    HWND Open(HWND owner = nullptr, DWORD style = WS_POPUP | WS_VISIBLE)
    {
        return Create(owner, L"Test page", style, 0);
    }

protected:
    const wchar_t* GetWindowClassName() const override { return L"ZylToolkitTestWindow"; }
    std::wstring GetSkinFile() override { return L"TestPage.xml"; }
    std::wstring GetZIPFileName() const override { return L"test.zip"; }

    void Notify(TNotifyUI& msg) override
    {
        if (msg.sType == L"windowinit") {
            ++windowInits;
            return;
        }
        // The state has to be read during the click itself, because the selectchanged that follows
        // belongs to the new state. The cast relies on the layout, where Box is a CheckBox.
        if (msg.pSender && msg.pSender->GetName() == L"Box" && msg.sType == L"click")
            boxSelectedAtClick = static_cast<CCheckBoxUI*>(msg.pSender)->IsSelected();
        // A sender without a name gives a note that ends at the colon, as the box of a tree item
        // does.
        notes.push_back(msg.sType + L":" + (msg.pSender ? msg.pSender->GetName() : L""));
    }
    // Records the key and answers with consumeKeys, so the key counts as used while that is true.
    LRESULT ResponseDefaultKeyEvent(WPARAM key) override
    {
        keys.push_back(key);
        return consumeKeys;
    }
    // Ends a modal run from inside its own message loop. It notes the owner's state while the run
    // is still on, then closes with the timer's number, so timer 7 makes ShowModal return 7.
    // Messages are left unhandled, so normal processing goes on.
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override
    {
        if (message == WM_TIMER) {
            ++timers;
            // A window timer repeats until it is killed; killing it first keeps the count at one
            // tick.
            KillTimer(GetHWND(), wParam);
            // The owner has to be looked at before Close, since the state of interest is the one
            // during the modal run.
            ownerAtTimer = GetWindow(GetHWND(), GW_OWNER);
            ownerEnabledAtTimer = IsWindowEnabled(ownerAtTimer) != FALSE;
            Close(static_cast<UINT>(wParam));
        }
        handled = FALSE;
        return 0;
    }
    // Counts the call and leaves the message unhandled, so the base class's own work on
    // destruction is not cut short.
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) override
    {
        ++destroyed;
        handled = FALSE;
        return 0;
    }
    // Names Label as a clickable class, so a point on a label in the caption strip belongs to the
    // client area and does not drag the window.
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL& handled) override
    {
        return CaptionHitTest(lParam, {L"Label"});
    }
};

// A document and the number of its bytes already handed over; at runs from 0 up to the size of
// rtf.
struct RtfSource {
    std::string rtf;
    std::size_t at = 0;
};

// The rich edit calls this repeatedly until it gets zero bytes. For a document of 22 bytes and a
// request of 4096, the first call copies 22 and moves at to 22; the next finds nothing left,
// reports 0 and so ends the stream. Returning 0 means no error.
DWORD CALLBACK ReadRtf(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* read)
{
    auto* source = reinterpret_cast<RtfSource*>(cookie);
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(wanted), source->rtf.size() - source->at);
    memcpy(buffer, source->rtf.data() + source->at, n);
    source->at += n;
    *read = static_cast<LONG>(n);
    return 0;
}

// Streams the document into the control, read-only as the licence page
// has it.
long LoadReadOnlyRtf(CRichEditUI* rich, const std::string& rtf)
{
    // The stream's cookie is a pointer to this local, so it is valid only while StreamIn runs.
    RtfSource source;
    source.rtf = rtf;
    EDITSTREAM stream = {};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    stream.pfnCallback = ReadRtf;
    // Set before loading, so the tests also show that a read-only control still accepts a streamed
    // document. The callers tell a load from none by whether the result is above 0.
    rich->SetReadOnly(true);
    return rich->StreamIn(SF_RTF, stream);
}

// The three items in tree order: late is a second child of parent, after child. Their boxes are
// half-checked, unchecked and checked, one of each state, so that the pictures can be compared in
// pairs.
struct SampleItems {
    CTreeNodeUI* parent;
    CTreeNodeUI* child;
    CTreeNodeUI* late;
};

// Items made before they have a place: the child is added to its parent
// before the parent reaches the tree, the late one after, and given its box
// only then.
SampleItems AddSampleItems(CTreeViewUI* tree)
{
    auto* parent = new CTreeNodeUI();
    parent->SetItemText(L"Tools");
    auto* child = new CTreeNodeUI();
    child->SetItemText(L"Help");
    parent->SetAttribute(L"checkboxattr", CheckBoxAttributeText(NodeHalfChecked));
    child->SetAttribute(L"checkboxattr", CheckBoxAttributeText(NodeUnchecked));
    parent->Add(child);
    tree->Add(parent);
    auto* late = new CTreeNodeUI();
    late->SetItemText(L"Samples");
    parent->Add(late);
    late->SetAttribute(L"checkboxattr", CheckBoxAttributeText(NodeChecked));
    return {parent, child, late};
}

// WM_NCHITTEST carries screen coordinates, so the client point is converted first; tests can then
// use the layout's numbers wherever the window stands.
LRESULT HitTest(HWND hwnd, int x, int y)
{
    POINT point = {x, y};
    ClientToScreen(hwnd, &point);
    return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
}

} // namespace

TEST(SkinWindow, BuildsTheLayoutsControlsAndNamesTheirWindows)
{
    ScratchSkin skin;
    TestWindow window;
    HWND hwnd = window.Open();
    ASSERT_NE(nullptr, hwnd);
    CPaintManagerUI& manager = window.m_PaintManager;

    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(400, client.right);
    EXPECT_EQ(300, client.bottom);
    // The window itself carries the name of its layout file, in the same way as each control's
    // window carries the control's name.
    EXPECT_EQ(L"TestPage.xml", GetLayoutName(hwnd));

    struct Case {
        const wchar_t* name;
        const wchar_t* kind;
    };
    // Each row is checked from both sides: the manager finds the control by name, and a search
    // from the page's window must reach the same native handle.
    for (const Case& c : {Case{L"Back", L"Control"}, Case{L"Title", L"Label"}, Case{L"Go", L"Button"},
                          Case{L"Box", L"CheckBox"}, Case{L"Path", L"Edit"}, Case{L"Rich", L"RichEdit"},
                          Case{L"Bar", L"Progress"}, Case{L"Tree", L"TreeView"}}) {
        SCOPED_TRACE(c.name);
        CControlUI* control = manager.FindControl(c.name);
        ASSERT_NE(nullptr, control);
        EXPECT_STREQ(c.kind, control->GetClass());
        EXPECT_EQ(c.name, GetLayoutName(control->GetHWND()));
        EXPECT_EQ(control->GetHWND(), testsupport::FindControl(hwnd, c.name));
    }
    // Names are exact; a missing control is null, and so is one of another kind.
    EXPECT_EQ(nullptr, manager.FindControl(L"go"));
    EXPECT_EQ(nullptr, manager.FindControl(L"Missing"));
    EXPECT_EQ(nullptr, manager.FindControl<CEditUI>(L"Go"));
    EXPECT_NE(nullptr, manager.FindControl<CEditUI>(L"Path"));

    // Texts by number, with the literal text where the table has none.
    EXPECT_EQ(L"Hello", manager.FindControl(L"Title")->GetText());
    // The native window must show the looked-up text too, not only the control object.
    EXPECT_EQ(L"Hello", testsupport::WindowText(manager.FindControl(L"Title")->GetHWND()));
    EXPECT_EQ(L"literal", manager.FindControl(L"Untitled")->GetText());
    EXPECT_FALSE(IsWindowVisible(manager.FindControl(L"Hidden")->GetHWND()));
    EXPECT_TRUE(IsWindowVisible(manager.FindControl(L"Go")->GetHWND()));
}

TEST(SkinWindow, SendsWindowInitOnceAfterTheFirstPaintOfAShownWindow)
{
    ScratchSkin skin;
    TestWindow shown;
    ASSERT_NE(nullptr, shown.Open());
    EXPECT_TRUE(PumpMessagesUntil([&] { return shown.windowInits > 0; }));
    // Forces a second paint, which must not bring a second windowinit.
    InvalidateRect(shown.GetHWND(), nullptr, TRUE);
    UpdateWindow(shown.GetHWND());
    // A condition that stays false keeps the pump running for the whole 200 ms, so a late
    // notification has time to arrive before the count is checked.
    PumpMessagesUntil([] { return false; }, 200);
    EXPECT_EQ(1, shown.windowInits);

    // Silent runs: the window exists but is never shown, nor started by a paint.
    CWindowWnd::SetNeverShow(true);
    TestWindow hidden;
    HWND hwnd = hidden.Open();
    hidden.ShowWindow(true);
    // The flag is static and would affect every window made later. It is cleared before the
    // assertion, because a failed ASSERT leaves the test at once.
    CWindowWnd::SetNeverShow(false);
    ASSERT_NE(nullptr, hwnd);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    // The system sends no paint messages to a hidden window, so one is sent by hand to show that
    // even this does not start the page.
    SendMessageW(hwnd, WM_PAINT, 0, 0);
    PumpMessagesUntil([] { return false; }, 200);
    EXPECT_EQ(0, hidden.windowInits);
}

TEST(SkinWindow, ButtonsAndCheckBoxesNotifyClicksWithTheOldStateFirst)
{
    ScratchSkin skin;
    TestWindow window;
    HWND hwnd = window.Open();
    ASSERT_NE(nullptr, hwnd);
    HWND go = testsupport::FindControl(hwnd, L"Go");
    HWND box = testsupport::FindControl(hwnd, L"Box");

    testsupport::Click(go);
    testsupport::Click(box);
    // Three notes are due: one from the button and two from the box, whose click comes before its
    // selectchanged.
    ASSERT_TRUE(PumpMessagesUntil([&] { return window.notes.size() >= 3; }));
    EXPECT_EQ((std::vector<std::wstring>{L"click:Go", L"click:Box", L"selectchanged:Box"}),
              std::vector<std::wstring>(window.notes.end() - 3, window.notes.end()));
    EXPECT_FALSE(window.boxSelectedAtClick);
    EXPECT_EQ(BST_CHECKED, SendMessageW(box, BM_GETCHECK, 0, 0));
    // Changes the native check box behind the control's back; GetCheck must follow it rather than
    // a remembered value.
    SendMessageW(box, BM_SETCHECK, BST_UNCHECKED, 0);
    EXPECT_FALSE(window.m_PaintManager.FindControl<CCheckBoxUI>(L"Box")->GetCheck());

    // Handlers attached to the control see the click first and may stop it.
    struct Handler {
        int calls = 0;
        // False stops the click and true lets it through to Notify. The first click makes calls 1
        // and returns false, the second makes it 2 and returns true, so two clicks leave one note.
        bool OnGo(void*) { return ++calls > 1; }
    } handler;
    window.m_PaintManager.FindControl(L"Go")->OnNotify += MakeDelegate(&handler, &Handler::OnGo);
    window.notes.clear();
    testsupport::Click(go);
    testsupport::Click(go);
    ASSERT_TRUE(PumpMessagesUntil([&] { return handler.calls == 2; }));
    EXPECT_EQ(std::vector<std::wstring>{L"click:Go"}, window.notes);
    // A delegate built anew from the same object and method is enough to find and remove the one
    // added earlier. The next click then adds a second note while calls stays at 2.
    window.m_PaintManager.FindControl(L"Go")->OnNotify -= MakeDelegate(&handler, &Handler::OnGo);
    testsupport::Click(go);
    ASSERT_TRUE(PumpMessagesUntil([&] { return window.notes.size() == 2; }));
    EXPECT_EQ(2, handler.calls);
}

TEST(SkinWindow, EveryChangeOfAnEditsTextIsNotifiedAtOnce)
{
    ScratchSkin skin;
    TestWindow window;
    ASSERT_NE(nullptr, window.Open());
    auto* edit = window.m_PaintManager.FindControl<CEditUI>(L"Path");
    edit->SetText(L"C:\\Program Files\\Tools");
    // No messages are pumped in between, so the notification must have come from within SetText.
    ASSERT_EQ(1u, window.notes.size());
    EXPECT_EQ(L"textchanged:Path", window.notes[0]);
    EXPECT_EQ(L"C:\\Program Files\\Tools", edit->GetText());

    // Typed text, as a user's keys arrive.
    SendMessageW(edit->GetHWND(), EM_SETSEL, 0, -1);
    PostMessageW(edit->GetHWND(), WM_CHAR, L'D', 1);
    ASSERT_TRUE(PumpMessagesUntil([&] { return window.notes.size() == 2; }));
    EXPECT_EQ(L"D", edit->GetText());
}

TEST(SkinWindow, EnterAndEscapeReachTheWindowWhereverTheFocusIs)
{
    ScratchSkin skin;
    TestWindow window;
    HWND hwnd = window.Open();
    ASSERT_NE(nullptr, hwnd);
    HWND edit = testsupport::FindControl(hwnd, L"Path");
    // The keys are sent once to a child control and once to the page itself, and both must give
    // the same record.
    for (HWND target : {edit, hwnd}) {
        window.keys.clear();
        testsupport::PressKey(target, VK_RETURN);
        testsupport::PressKey(target, VK_ESCAPE);
        // F5 is the counter-example: it must not turn up among the recorded keys.
        testsupport::PressKey(target, VK_F5);
        PumpMessagesUntil([] { return false; }, 200);
        EXPECT_EQ((std::vector<WPARAM>{VK_RETURN, VK_ESCAPE}), window.keys);
    }
}

// Tab typed into the native window, as the thread's messages bring it; with
// shift, the thread's key state says so. Returns the window with the focus
// afterwards (given back to the window when a window of another test took
// the activation meanwhile).
HWND TypeTab(HWND window, HWND target, bool shift)
{
    BYTE keys[256] = {};
    // The current state is copied first so that only the shift entry changes and the other keys
    // keep theirs.
    GetKeyboardState(keys);
    // The high bit of a key's entry means that it is down.
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    testsupport::PressKey(target, VK_TAB);
    PumpMessagesUntil([] { return false; }, 100);
    // Shift is released again before anything else is pumped; otherwise later keys on this thread
    // would still count as shifted.
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    // Asks for the activation on each round, for at most two seconds. If no window of the thread
    // has the focus by then, the result is null and the caller's comparison fails.
    PumpMessagesUntil([&] {
        if (GetActiveWindow() != window)
            SetForegroundWindow(window);
        return GetFocus() != nullptr;
    }, 2000);
    return GetFocus();
}

TEST(SkinWindow, TabMovesTheFocusThroughTheControlsInLayoutOrder)
{
    ScratchSkin skin;
    TestWindow window;
    HWND hwnd = window.Open();
    ASSERT_NE(nullptr, hwnd);
    SetFocus(hwnd);
    // Looks the control up anew each time; the name has to exist in the layout, since the result
    // is used without a null check.
    auto named = [&](const wchar_t* name) { return window.m_PaintManager.FindControl(name)->GetHWND(); };
    // Texts, pictures and the bar are passed by, and so are the caption's
    // button and the hidden and disabled ones; the last wraps to the first.
    const std::vector<const wchar_t*> order = {L"Go", L"Box", L"Path", L"Rich", L"Tree", L"Go"};
    HWND at = hwnd;
    for (const wchar_t* name : order) {
        SCOPED_TRACE(name);
        EXPECT_EQ(named(name), TypeTab(hwnd, at, false));
        at = named(name);
    }
    // Starts one step in from the end, because the forward walk already stopped on the last entry,
    // Go. Going back from there visits Tree, Rich, Path, Box and Go, so the wrap is tested in this
    // direction too.
    for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
        SCOPED_TRACE(*it);
        EXPECT_EQ(named(*it), TypeTab(hwnd, at, true));
        at = named(*it);
    }
    // Without a focused control, Shift+Tab starts at the last one.
    EXPECT_EQ(named(L"Tree"), TypeTab(hwnd, hwnd, true));

    // An edit reached by Tab has its text selected, ready to be typed over.
    window.m_PaintManager.FindControl(L"Path")->SetText(L"C:\\Tools");
    // Box comes just before Path in the order, so one Tab from it lands in the edit.
    TypeTab(hwnd, named(L"Box"), false);
    // The values start out different from the expected 0 and 8, so a message that filled in
    // nothing would be noticed.
    DWORD from = 1;
    DWORD to = 0;
    SendMessageW(named(L"Path"), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(0u, from);
    // The path C:\Tools has eight characters, so the selection covers all of it.
    EXPECT_EQ(8u, to);

    // The tree, reached by the keyboard, has an item to start from.
    auto* tree = window.m_PaintManager.FindControl<CTreeViewUI>(L"Tree");
    auto* item = new CTreeNodeUI();
    item->SetItemText(L"Tools");
    tree->Add(item);
    // The tree was empty until this item was added and nothing selected it, so the selection
    // checked next comes from the arrival by Tab.
    TypeTab(hwnd, named(L"Rich"), false);
    EXPECT_EQ(item->GetNativeItem(), TreeView_GetSelection(tree->GetHWND()));
}

TEST(SkinWindow, SpacePressesTheFocusedButtonAndTogglesTheFocusedBox)
{
    ScratchSkin skin;
    TestWindow window;
    HWND hwnd = window.Open();
    ASSERT_NE(nullptr, hwnd);
    // The button gives one note and the box two, which makes the three awaited below.
    for (const wchar_t* name : {L"Go", L"Box"}) {
        HWND control = window.m_PaintManager.FindControl(name)->GetHWND();
        SetFocus(control);
        testsupport::PressKey(control, VK_SPACE);
    }
    ASSERT_TRUE(PumpMessagesUntil([&] { return window.notes.size() >= 3; }));
    EXPECT_EQ((std::vector<std::wstring>{L"click:Go", L"click:Box", L"selectchanged:Box"}), window.notes);
    EXPECT_TRUE(window.m_PaintManager.FindControl<CCheckBoxUI>(L"Box")->GetCheck());
    // Enter and Escape stay the window's, wherever the focus is.
    EXPECT_EQ(std::vector<WPARAM>{}, window.keys);
}

TEST(SkinWindow, TheFocusIsDrawnOnceTheKeyboardIsUsedAndComesBackWithTheWindow)
{
    ScratchSkin skin;
    TestWindow window;
    HWND hwnd = window.Open();
    ASSERT_NE(nullptr, hwnd);
    CPaintManagerUI& manager = window.m_PaintManager;
    CControlUI* box = manager.FindControl(L"Box");
    // A control focused by the mouse (or the program) shows no ring.
    SetFocus(box->GetHWND());
    EXPECT_TRUE(box->HasFocus());
    EXPECT_FALSE(manager.KeyboardCuesShown());
    // F5 does nothing else on this page; pressing a key is enough to switch the cues on.
    testsupport::PressKey(box->GetHWND(), VK_F5);
    PumpMessagesUntil([] { return false; }, 100);
    EXPECT_TRUE(manager.KeyboardCuesShown());
    // The layout names no focus colour: the system's highlight.
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // GetSysColor keeps red in the lowest byte, while the manager's colour has alpha on top and
    // blue lowest, so the channels are put together again. Red 0, green 120 and blue 215 is
    // 0x00D77800 from the system and becomes 0xFF0078D7 here.
    EXPECT_EQ(0xFF000000 | (GetRValue(highlight) << 16) | (GetGValue(highlight) << 8) | GetBValue(highlight),
              manager.GetFocusColor());

    // The ring is drawn around the box's text: a pixel of its top edge has
    // the colour.
    SetFocus(box->GetHWND());
    // The box is painted into a bitmap in memory, so the result does not depend on what is visible
    // on the screen. GetPos is in page coordinates, which is why the bitmap has the size of the
    // whole page.
    RECT rc = box->GetPos();
    HDC dc = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(dc);
    // Made to match the window's DC, not the new memory DC: that one starts with a monochrome
    // bitmap, and a match for it would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 400, 300);
    HGDIOBJ old = SelectObject(memory, bitmap);
    box->Paint(memory);
    // With the layout's position this is the pixel at 106, 50: on the top edge, and a little in
    // from the corner.
    const COLORREF edge = GetPixel(memory, rc.left + 6, rc.top);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(hwnd, dc);
    EXPECT_EQ(highlight, edge);

    // A box opened over it shows its focus at once; when it goes, the
    // control that had the focus has it again.
    TestWindow box2;
    ASSERT_NE(nullptr, box2.Open(hwnd));
    EXPECT_TRUE(box2.m_PaintManager.KeyboardCuesShown());
    // Activation moves the focus away from the first page, so that its return can be seen after
    // the second window is destroyed.
    SetActiveWindow(box2.GetHWND());
    EXPECT_FALSE(box->HasFocus());
    DestroyWindow(box2.GetHWND());
    // Activated again, also after a window of another test took it.
    PumpMessagesUntil([&] {
        if (GetActiveWindow() != hwnd)
            SetForegroundWindow(hwnd);
        return box->HasFocus();
    }, 2000);
    EXPECT_EQ(box->GetHWND(), GetFocus());
}

TEST(SkinWindow, ModalRunDisablesTheOwnerAndReturnsTheCloseResult)
{
    ScratchSkin skin;
    TestWindow owner;
    ASSERT_NE(nullptr, owner.Open());
    TestWindow modal;
    ASSERT_NE(nullptr, modal.Open(owner.GetHWND()));
    // The modal window closes itself from its timer, with the timer's number.
    SetTimer(modal.GetHWND(), 7, 50, nullptr);
    EXPECT_EQ(7u, modal.ShowModal());
    EXPECT_EQ(1, modal.timers);
    EXPECT_EQ(owner.GetHWND(), modal.ownerAtTimer);
    // Seen from inside the run the owner is disabled; the next check finds it enabled again
    // afterwards.
    EXPECT_FALSE(modal.ownerEnabledAtTimer);
    EXPECT_TRUE(IsWindowEnabled(owner.GetHWND()));
    // The object has let go of its handle by the time ShowModal returns.
    EXPECT_EQ(nullptr, modal.GetHWND());
    EXPECT_EQ(1, modal.destroyed);
}

TEST(SkinWindow, AQuitMessageEndsAModalRunAndIsPassedOn)
{
    ScratchSkin skin;
    TestWindow owner;
    ASSERT_NE(nullptr, owner.Open());
    TestWindow modal;
    ASSERT_NE(nullptr, modal.Open(owner.GetHWND()));
    // The quit message is already pending when the modal loop starts, so the loop ends without a
    // close result and returns 0.
    PostQuitMessage(3);
    EXPECT_EQ(0u, modal.ShowModal());
    EXPECT_TRUE(IsWindowEnabled(owner.GetHWND()));
    MSG msg;
    // Finding the message shows that the modal run posted it again with its code. Taking it off
    // the queue also keeps it from ending the message loops of later tests.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(3u, msg.wParam);
}

TEST(SkinWindow, TreeItemsShowTheirBoxPictureAndReportClicksOnIt)
{
    ScratchSkin skin;
    TestWindow window;
    HWND hwnd = window.Open();
    ASSERT_NE(nullptr, hwnd);
    auto* tree = window.m_PaintManager.FindControl<CTreeViewUI>(L"Tree");
    ASSERT_NE(nullptr, tree);

    auto [parent, child, late] = AddSampleItems(tree);

    // The tree counts and numbers items of all levels in one sequence, a parent before its
    // children.
    ASSERT_EQ(3, tree->GetCount());
    EXPECT_EQ(parent, tree->GetItemAt(0));
    EXPECT_EQ(child, tree->GetItemAt(1));
    EXPECT_EQ(late, tree->GetItemAt(2));
    EXPECT_EQ(parent, child->GetParentNode());
    EXPECT_EQ(child, child->GetCheckBox()->GetParent());

    HWND native = tree->GetHWND();
    auto pictureOf = [native](CTreeNodeUI* node) {
        // The number of the state picture sits in bits 12 to 15 of the item's state: 0x2000
        // shifted by 12 is 2. Zero means that the item has no picture, hence the checks against 0
        // below.
        return (TreeView_GetItemState(native, node->GetNativeItem(), TVIS_STATEIMAGEMASK) >> 12) & 0xF;
    };
    const UINT half = pictureOf(parent);
    const UINT unchecked = pictureOf(child);
    const UINT checked = pictureOf(late);
    EXPECT_NE(0u, half);
    EXPECT_NE(0u, unchecked);
    EXPECT_NE(0u, checked);
    EXPECT_NE(half, unchecked);
    EXPECT_NE(half, checked);
    EXPECT_NE(unchecked, checked);

    struct Handler {
        CControlUI* sender = nullptr;
        bool OnBox(void* param)
        {
            sender = static_cast<TNotifyUI*>(param)->pSender;
            return true;
        }
    } handler;
    child->GetCheckBox()->OnNotify += MakeDelegate(&handler, &Handler::OnBox);
    // The space key acts on the selected item, so the child is selected first. The notes are
    // cleared after that, which leaves the click on the box as the first one.
    TreeView_SelectItem(native, child->GetNativeItem());
    window.notes.clear();
    testsupport::PressKey(native, VK_SPACE);
    ASSERT_TRUE(PumpMessagesUntil([&] { return !window.notes.empty(); }));
    EXPECT_EQ(child->GetCheckBox(), handler.sender);
    EXPECT_EQ(L"click:", window.notes[0]);
    // The box shows only what the page sets.
    EXPECT_EQ(unchecked, pictureOf(child));
    // A click only reports; setting the attribute is what changes the picture, which must then be
    // the same as that of the item that was checked from the start.
    child->SetAttribute(L"checkboxattr", CheckBoxAttributeText(NodeChecked));
    EXPECT_EQ(checked, pictureOf(child));
}

namespace {

// Whether any pixel of the tree's box picture at the index is drawn.
bool BoxPictureHasPixels(HWND tree, int index)
{
    // Returns false too when the tree has no state image list or the index is outside it. The
    // bitmap behind the list stays the list's own, so it is not deleted here.
    HIMAGELIST list = TreeView_GetImageList(tree, TVSIL_STATE);
    IMAGEINFO info = {};
    if (!list || !ImageList_GetImageInfo(list, index, &info))
        return false;
    // One bitmap holds several pictures, so its full size is needed to read it and rcImage to find
    // the picture inside.
    BITMAP bitmap = {};
    GetObjectW(info.hbmImage, sizeof bitmap, &bitmap);
    const int width = info.rcImage.right - info.rcImage.left;
    const int height = info.rcImage.bottom - info.rcImage.top;
    std::vector<DWORD> pixels(static_cast<std::size_t>(bitmap.bmWidth) * bitmap.bmHeight);
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = bitmap.bmWidth;
    // A negative height asks for the top row first, so that row y of the buffer is row y of
    // rcImage. With a positive height the rows would come bottom up.
    format.bmiHeader.biHeight = -bitmap.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, info.hbmImage, 0, bitmap.bmHeight, pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    for (int y = info.rcImage.top; y < info.rcImage.top + height; ++y) {
        for (int x = info.rcImage.left; x < info.rcImage.left + width; ++x) {
            // The step from row to row is the width of the whole bitmap, not of the picture: in a
            // bitmap 64 wide, the pixel at x 18, y 3 is entry 210. Rows of 32-bit pixels need no
            // padding.
            if (pixels[static_cast<std::size_t>(y) * bitmap.bmWidth + x] != 0)
                return true;
        }
    }
    return false;
}

// Carries the question into the window enumeration and the answer out. A null control asks for a
// tip window owned by the page.
struct TipSearch {
    HWND page;
    HWND control;
    bool found;
};

// Goes on to the next window whatever it finds; found is only ever set, so a later window cannot
// undo an earlier match.
BOOL CALLBACK FindTip(HWND hwnd, LPARAM param)
{
    auto* search = reinterpret_cast<TipSearch*>(param);
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (_wcsicmp(name, TOOLTIPS_CLASSW) != 0)
        return TRUE;
    if (!search->control) {
        search->found = search->found || GetWindow(hwnd, GW_OWNER) == search->page;
        return TRUE;
    }
    // A tool is identified by its window and its id together, here the page and the control's
    // handle as a number. The message gives nonzero only when the tip window holds that tool.
    TOOLINFOW tool = {};
    tool.cbSize = sizeof tool;
    tool.hwnd = search->page;
    tool.uId = reinterpret_cast<UINT_PTR>(search->control);
    if (SendMessageW(hwnd, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)))
        search->found = true;
    return TRUE;
}

// Whether a tip window of the thread holds the page's tip of the control;
// without a control, whether the page has a tip window at all.
bool HasTip(HWND page, HWND control)
{
    TipSearch search = {page, control, false};
    EnumThreadWindows(GetCurrentThreadId(), FindTip, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Returning TRUE keeps the enumeration going to the last window.
BOOL CALLBACK CountChild(HWND, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// Counts windows at any depth, not only direct children, so 0 means that there is nothing native
// inside the page.
int CountChildWindows(HWND page)
{
    int count = 0;
    EnumChildWindows(page, CountChild, reinterpret_cast<LPARAM>(&count));
    return count;
}

// The page's child windows, topmost first, by the layout name they carry
// (a frame by its native window's).
std::vector<std::wstring> ChildrenTopFirst(HWND page)
{
    std::vector<std::wstring> names;
    // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below it, so the names come out in
    // stacking order.
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        std::wstring name = GetLayoutName(child);
        // A frame has no name of its own, so its first child is asked. Without a child the entry
        // stays empty and would show up in a comparison.
        if (name.empty() && GetWindow(child, GW_CHILD))
            name = GetLayoutName(GetWindow(child, GW_CHILD));
        names.push_back(name);
    }
    return names;
}

// Turns the screen rectangle into page coordinates, both corners in one call. With the page at
// 300, 200, a control at 320, 250, 400, 280 on the screen gives 20, 50, 100, 80.
RECT RectInPage(HWND control, HWND page)
{
    RECT rc = {};
    GetWindowRect(control, &rc);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

} // namespace

// A silent run's pages: no child window, and none of the common controls,
// in a process of its own that links nothing else of them.
TEST(SkinWindow, AWindowNeverShownMakesNoChildWindowsAndLeavesTheCommonControlsUnloaded)
{
    ScratchSkin skin;
    const std::wstring probe = testsupport::ProgramDir() + L"\\NeverShownProbe.exe";
    // The quotes keep a folder name with spaces in one argument. The probe reads the scratch skin,
    // which therefore has to live until the exit code is back; 0 stands for success.
    EXPECT_EQ(0u, testsupport::RunProgramForExitCode(probe, L"\"" + skin.dir.Path() + L"\""));
}

TEST(SkinWindow, AWindowNeverShownKeepsWhatIsSetAndShowsItOnceShown)
{
    ScratchSkin skin;
    CWindowWnd::SetNeverShow(true);
    TestWindow window;
    HWND hwnd = window.Open();
    ASSERT_NE(nullptr, hwnd);
    CPaintManagerUI& manager = window.m_PaintManager;
    manager.FindControl(L"Title")->SetText(L"Installing");
    CControlUI* go = manager.FindControl(L"Go");
    go->SetToolTip(L"Starts it");
    go->SetEnabled(false);
    // Differs from the layout's 10, 50, 90, 80, so the check after showing can tell whether the
    // new position was kept.
    go->SetPos(RECT{20, 50, 100, 80});
    manager.FindControl(L"Gone")->SetVisible(true);
    manager.FindControl(L"Off")->SetEnabled(true);
    manager.FindControl<CCheckBoxUI>(L"Box")->SetCheck(true);
    auto* edit = manager.FindControl<CEditUI>(L"Path");
    edit->SetText(L"C:\\Tools");
    edit->SetReadOnly(true);
    edit->SetFocus();
    auto* bar = manager.FindControl<CProgressUI>(L"Bar");
    bar->SetMaxValue(200);
    bar->SetValue(50);
    auto* rich = manager.FindControl<CRichEditUI>(L"Rich");
    // Nobody reads a licence that is never shown.
    EXPECT_EQ(0, LoadReadOnlyRtf(rich, "{\\rtf1\\ansi Terms\\par}"));
    auto* tree = manager.FindControl<CTreeViewUI>(L"Tree");
    // The late item is added under an item that has no native item yet.
    auto [parent, child, late] = AddSampleItems(tree);

    // Nothing native, and every control says what was set.
    EXPECT_EQ(L"TestPage.xml", GetLayoutName(hwnd));
    EXPECT_EQ(0, CountChildWindows(hwnd));
    EXPECT_FALSE(HasTip(hwnd, nullptr));
    for (const wchar_t* name : {L"Title", L"Go", L"Box", L"Path", L"Rich", L"Bar", L"Tree"})
        EXPECT_EQ(nullptr, manager.FindControl(name)->GetHWND()) << name;
    // Exactly one note: setting the text of the edit is notified even without a native window,
    // while ticking the box from code is not.
    EXPECT_EQ(std::vector<std::wstring>{L"textchanged:Path"}, window.notes);
    EXPECT_EQ(L"Installing", manager.FindControl(L"Title")->GetText());
    // This label has showtitle set and takes the title given to Create.
    EXPECT_EQ(L"Test page", manager.FindControl(L"Caption")->GetText());
    EXPECT_EQ(L"C:\\Tools", edit->GetText());
    EXPECT_TRUE(manager.FindControl<CCheckBoxUI>(L"Box")->GetCheck());
    EXPECT_EQ(50, bar->GetValue());
    EXPECT_FALSE(go->IsEnabled());
    EXPECT_TRUE(manager.FindControl(L"Gone")->IsVisible());
    ASSERT_EQ(3, tree->GetCount());
    EXPECT_EQ(late, tree->GetItemAt(2));
    EXPECT_EQ(tree, late->GetTreeView());
    EXPECT_EQ(nullptr, parent->GetNativeItem());

    // Shown later, the page gets its children with that state.
    CWindowWnd::SetNeverShow(false);
    window.ShowWindow(true, false);
    ASSERT_TRUE(IsWindowVisible(hwnd));
    struct Case {
        const wchar_t* name;
        bool (*shows)(HWND native, HWND page);
    };
    // Each lambda captures nothing, so it converts to the plain function pointer in Case. Each
    // reads the native window rather than the control, to show that the stored state was carried
    // over.
    const Case cases[] = {
        {L"Title", [](HWND native, HWND) { return testsupport::WindowText(native) == L"Installing"; }},
        {L"Caption", [](HWND native, HWND) { return testsupport::WindowText(native) == L"Test page"; }},
        {L"Go",
         [](HWND native, HWND page) {
             const RECT rc = RectInPage(native, page);
             return !IsWindowEnabled(native) && rc.left == 20 && rc.top == 50 && rc.right == 100 && rc.bottom == 80;
         }},
        {L"Gone", [](HWND native, HWND) { return IsWindowVisible(native) != FALSE; }},
        {L"Hidden", [](HWND native, HWND) { return !IsWindowVisible(native); }},
        {L"Off", [](HWND native, HWND) { return IsWindowEnabled(native) != FALSE; }},
        {L"Box", [](HWND native, HWND) { return SendMessageW(native, BM_GETCHECK, 0, 0) == BST_CHECKED; }},
        {L"Path",
         [](HWND native, HWND) {
             return testsupport::WindowText(native) == L"C:\\Tools" &&
                    (GetWindowLongW(native, GWL_STYLE) & ES_READONLY) != 0;
         }},
        {L"Rich", [](HWND native, HWND) { return (GetWindowLongW(native, GWL_STYLE) & ES_READONLY) != 0; }},
        {L"Bar",
         [](HWND native, HWND) {
             // With FALSE, PBM_GETRANGE returns the upper limit.
             return SendMessageW(native, PBM_GETPOS, 0, 0) == 50 && SendMessageW(native, PBM_GETRANGE, FALSE, 0) == 200;
         }},
        {L"Tree", [](HWND native, HWND) { return TreeView_GetCount(native) == 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND native = manager.FindControl(c.name)->GetHWND();
        ASSERT_NE(nullptr, native);
        EXPECT_EQ(native, testsupport::FindControl(hwnd, c.name));
        EXPECT_TRUE(c.shows(native, hwnd));
    }
    EXPECT_EQ(L"C:\\Tools", edit->GetText());
    EXPECT_TRUE(HasTip(hwnd, go->GetHWND()));
    // Later controls lie above earlier ones.
    const std::vector<std::wstring> topFirst = {L"Caption", L"Off",  L"Gone", L"Shut",     L"Hidden",
                                                L"Tree",    L"Bar",  L"Rich", L"Path",     L"Box",
                                                L"Go",      L"Untitled", L"Title", L"Back"};
    // This is the layout read backwards, hidden controls included, although the native windows
    // were made long after the layout was read.
    EXPECT_EQ(topFirst, ChildrenTopFirst(hwnd));

    // The tree's items, in their places, expanded, with their boxes drawn.
    HWND native = tree->GetHWND();
    ASSERT_NE(nullptr, parent->GetNativeItem());
    EXPECT_EQ(parent->GetNativeItem(), TreeView_GetParent(native, child->GetNativeItem()));
    // The late item keeps its place after the child, even though it was added when its parent was
    // already in the tree.
    EXPECT_EQ(child->GetNativeItem(), TreeView_GetPrevSibling(native, late->GetNativeItem()));
    EXPECT_TRUE(TreeView_GetItemState(native, parent->GetNativeItem(), TVIS_EXPANDED) & TVIS_EXPANDED);
    std::vector<int> pictures;
    // Follows the order half-checked, unchecked, checked, so the three numbers collected can be
    // compared in pairs at the end.
    for (CTreeNodeUI* node : {parent, child, late}) {
        wchar_t text[32] = {};
        TVITEMW item = {};
        item.mask = TVIF_TEXT;
        item.hItem = node->GetNativeItem();
        // The tree copies the text into this buffer; the length of 32 includes the closing zero.
        item.pszText = text;
        item.cchTextMax = 32;
        ASSERT_TRUE(TreeView_GetItem(native, &item));
        EXPECT_EQ(node->GetItemText(), text);
        const int picture = (TreeView_GetItemState(native, node->GetNativeItem(), TVIS_STATEIMAGEMASK) >> 12) & 0xF;
        // The item's picture number is used directly as the index in the image list. A number
        // alone would not prove that the picture there was drawn.
        EXPECT_TRUE(BoxPictureHasPixels(native, picture)) << picture;
        pictures.push_back(picture);
    }
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[0], pictures[2]);
    EXPECT_NE(pictures[1], pictures[2]);
}

TEST(SkinWindow, ProgressKeepsItsValueInItsRangeAndShowsItOutside)
{
    ScratchSkin skin;
    TestWindow window;
    ASSERT_NE(nullptr, window.Open());
    auto* bar = window.m_PaintManager.FindControl<CProgressUI>(L"Bar");
    bar->SetMaxValue(200);
    bar->SetValue(50);
    EXPECT_EQ(50, SendMessageW(bar->GetHWND(), PBM_GETPOS, 0, 0));
    EXPECT_EQ(200, SendMessageW(bar->GetHWND(), PBM_GETRANGE, FALSE, 0));
    // Values outside the range are brought to its nearer end: 500 becomes 200 here, and -5 becomes
    // 0 below.
    bar->SetValue(500);
    EXPECT_EQ(200, bar->GetValue());
    bar->SetValue(-5);
    EXPECT_EQ(0, SendMessageW(bar->GetHWND(), PBM_GETPOS, 0, 0));
}

TEST(SkinWindow, RichEditLoadsRtf)
{
    ScratchSkin skin;
    TestWindow window;
    ASSERT_NE(nullptr, window.Open());
    auto* rich = window.m_PaintManager.FindControl<CRichEditUI>(L"Rich");
    EXPECT_GT(LoadReadOnlyRtf(rich, "{\\rtf1\\ansi Terms {\\b of use}\\par}"), 0);
    // Position 0 means that the text begins with these words; the bold group leaves no trace in
    // the plain text.
    EXPECT_EQ(0u, rich->GetText().find(L"Terms of use"));
    EXPECT_TRUE(GetWindowLongW(rich->GetHWND(), GWL_STYLE) & ES_READONLY);
}

// A document that names only a Latin font: its Chinese words take the
// control's own font, the rest keeps the document's; a read-only rich edit
// that has the focus shows no caret.
TEST(SkinWindow, RichEditGivesEastAsianTextTheControlsFontAndNoCaret)
{
    ScratchSkin skin;
    TestWindow window;
    ASSERT_NE(nullptr, window.Open());
    auto* rich = window.m_PaintManager.FindControl<CRichEditUI>(L"Rich");
    ASSERT_GT(LoadReadOnlyRtf(rich, "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\f0 Terms\\par \\uc1\\u35768?\\u21487? here\\par}"), 0);
    LOGFONTW own = {};
    // The face is read from the font in use, since the layout lists several names and the first
    // may not exist.
    ASSERT_TRUE(GetObjectW(window.m_PaintManager.GetFont(rich->GetFont()), sizeof own, &own));
    // Selects the range and asks for the selection's format. Each range used below lies within
    // text of one font, so one face name describes it.
    auto faceAt = [&](LONG from, LONG to) {
        CHARRANGE range = {from, to};
        SendMessageW(rich->GetHWND(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
        CHARFORMAT2W format = {};
        format.cbSize = sizeof format;
        SendMessageW(rich->GetHWND(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        return std::wstring(format.szFaceName);
    };
    EXPECT_EQ(L"Courier New", faceAt(0, 5));
    EXPECT_EQ(std::wstring(own.lfFaceName), faceAt(6, 8));
    EXPECT_EQ(L"Courier New", faceAt(9, 13));

    rich->SetFocus();
    PumpMessagesUntil([&] { return GetFocus() == rich->GetHWND(); });
    // A mouse click is what would normally place the caret, so the check is made after one and
    // with the focus confirmed.
    SendMessageW(rich->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageW(rich->GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(rich->GetHWND(), GetFocus());
    GUITHREADINFO thread = {sizeof thread};
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &thread));
    EXPECT_EQ(nullptr, thread.hwndCaret);
}

TEST(SkinWindow, TheCaptionDragsExceptOverClickableClasses)
{
    ScratchSkin skin;
    TestWindow window;
    HWND hwnd = window.Open();
    ASSERT_NE(nullptr, hwnd);
    // At height 20 the point is inside the caption's 40 pixels, and 350 lies between the second
    // label, which ends at 300, and the button that starts at 360.
    EXPECT_EQ(HTCAPTION, HitTest(hwnd, 350, 20));  // the background picture
    EXPECT_EQ(HTCLIENT, HitTest(hwnd, 20, 20));    // a label, clickable here
    EXPECT_EQ(HTCLIENT, HitTest(hwnd, 350, 150));  // below the caption
}

TEST(SkinWindow, TheArchiveIsNotHeldOpenWhileItsWindowsLive)
{
    ScratchSkin skin;
    TestWindow window;
    ASSERT_NE(nullptr, window.Open());
    // Waits until the page has started and painted, so that deleting the archive is tried with the
    // layout and its pictures in use.
    PumpMessagesUntil([&] { return window.windowInits > 0; });
    // The payload folder of an extracted installer can go at exit.
    EXPECT_TRUE(DeleteFileW((skin.dir / L"test.zip").c_str()));

    // Once the skin is released, a window that cannot read its layout is
    // not created, and its work (OnDestroy) never starts.
    CPaintManagerUI::Term();
    // The skin's destructor calls Term once more after this, so that call has to stand being
    // repeated.
    TestWindow broken;
    EXPECT_EQ(nullptr, broken.Open());
    EXPECT_EQ(0, broken.destroyed);
}

TEST(SkinWindow, ADestroyedObjectTakesItsWindowWithIt)
{
    ScratchSkin skin;
    HWND hwnd = nullptr;
    // Starts at -1 so that the 0 expected at the end can only come from the window's own counter.
    int destroyed = -1;
    {
        TestWindow window;
        hwnd = window.Open();
        ASSERT_NE(nullptr, hwnd);
        // Copied while the object still exists; 0 shows that the native window had not been
        // destroyed before the scope ended.
        destroyed = window.destroyed;
    }
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(0, destroyed);
}
