// Shows a skinned window for tools/screenshots.sh: a message box, a page
// built from the welcome page's layout with sample content, or any other
// layout of the skin with a little sample content:
//   SkinShowcase <language> box-confirm|box-critical|page|<layout file> <ready file> <done file>
// Once the window is drawn, its screen rectangle (WxH+X+Y) is written to the
// ready file; the window closes when the done file appears.
#include "common/Handles.h"
#include "install/ZylInstallUIController.h"
#include "toolkit/CEditUI.h"
#include "toolkit/CProgressUI.h"
#include "toolkit/CRichEditUI.h"
#include "toolkit/CTreeViewUI.h"
#include "toolkit/SkinText.h"
#include "toolkit/TriStateTree.h"
#include "toolkit/WindowImplBase.h"

#include <process.h>
#include <shellapi.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace DuiLib;

namespace {

bool chinese = false;
// These strings are set in main before the watcher thread starts and only read afterwards, so the
// two threads share them without a lock.
std::wstring readyFile;
std::wstring doneFile;
// The class name Watch searches for; it must be the class of the window that main is about to
// show.
std::wstring windowClass;

const wchar_t* Say(const wchar_t* english, const wchar_t* inChinese)
{
    return chinese ? inChinese : english;
}

// A number without a text gives an empty string, so the control stays blank and the window still
// opens.
std::wstring Text(int id)
{
    return CPaintManagerUI::GetMultiLanguageString(id).value_or(L"");
}

// The sample components, with the tree's states from the installer's rule.
void FillTree(CTreeViewUI* tree)
{
    // The parent is an index into the same array, or -1 for a top-level node. A parent must stand
    // before its children, because its node is looked up while the list is still being filled.
    struct Component {
        const wchar_t* english;
        const wchar_t* inChinese;
        int parent;
        bool needed;
        bool checked;
    };
    const Component components[] = {
        {L"Zylotec Studio", L"Zylotec 工作室", -1, false, true},
        {L"Program files", L"程序文件", 0, true, true},
        {L"Plug-ins", L"插件", 0, false, true},
        {L"Image tools", L"图像工具", 2, false, true},
        {L"Export filters", L"导出过滤器", 2, false, false},
        {L"Samples", L"示例", 0, false, true},
        {L"Help and manuals", L"帮助与手册", -1, false, false},
    };
    // The nodes and the states are filled in the same order, so index i means the same component
    // in components, items and states.
    std::vector<CTreeNodeUI*> items;
    TriStateTree states(TriStateRule::Install);
    for (const Component& component : components) {
        auto* item = new CTreeNodeUI();
        item->SetItemText(Say(component.english, component.inChinese));
        item->SetFont(1);
        items.push_back(item);
        if (component.parent >= 0)
            items[component.parent]->Add(item);
        states.AddItem(component.parent, component.needed, component.checked);
    }
    // The states are read in a second pass, when all items have been added. Only the nodes with
    // parent -1 (0 and 6) go to the tree itself; the others already hang below their parents.
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i]->SetAttribute(L"checkboxattr", CheckBoxAttributeText(states.State(static_cast<int>(i))));
        if (components[i].parent < 0)
            tree->Add(items[i]);
    }
}

// The rich edit calls this again and again until it gets no more bytes. With 300 bytes of text and
// 4096 wanted, the first call hands over 300 and the second 0, which ends the stream.
DWORD CALLBACK ReadSampleLicence(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* read)
{
    auto* text = reinterpret_cast<std::string*>(cookie);
    const std::size_t n = text->size() < static_cast<std::size_t>(wanted) ? text->size() : static_cast<std::size_t>(wanted);
    memcpy(buffer, text->data(), n);
    // Dropping what was handed over makes the next call go on with the rest; otherwise the same
    // bytes would come again and the stream would not end.
    text->erase(0, n);
    *read = static_cast<LONG>(n);
    // Zero means no error; the end of the text is told by the byte count alone.
    return 0;
}

// One window class serves every layout: the layout file is given to the constructor, and
// InitWindow fills whichever of the known controls that layout has.
class ShowcasePage : public WindowImplBase {
public:
    explicit ShowcasePage(std::wstring layout) : layout_(std::move(layout)) {}

protected:
    const wchar_t* GetWindowClassName() const override { return L"ZylSkinShowcase"; }
    std::wstring GetSkinFile() override { return layout_; }
    std::wstring GetZIPFileName() const override { return L"ZylInstallRes.zip"; }

    // The controls up to the layout check are optional, so each is tested before use. Those after
    // it belong to the welcome page and are used untested: that layout must have all of them, with
    // the check boxes and the tree of the right kind.
    void InitWindow() override
    {
        CPaintManagerUI& ui = m_PaintManager;
        if (auto* progress = ui.FindControl<CProgressUI>(L"Progress"))
            progress->SetValue(42);
        if (CControlUI* percent = ui.FindControl(L"LabelInstallPercent"))
            percent->SetText(FormatSkinText(Text(35), L"2/5 42%"));
        if (CControlUI* status = ui.FindControl(L"LabelInstallText"))
            status->SetText(FormatSkinText(Text(32), Say(L"Plug-ins", L"插件")));
        if (CControlUI* status = ui.FindControl(L"LabelUninstallText"))
            status->SetText(FormatSkinText(Text(49), Say(L"Plug-ins", L"插件")));
        // The percent sign is added after formatting, so text 50 gets the bare number, unlike text
        // 35 above, whose argument brings its own sign.
        if (CControlUI* percent = ui.FindControl(L"LabelUninstallPercent"))
            percent->SetText(FormatSkinText(Text(50), L"42") + L"%");
        if (auto* tree = ui.FindControl<CTreeViewUI>(L"TreeViewUI"))
            FillTree(tree);
        if (auto* all = ui.FindControl<CCheckBoxUI>(L"OptionSelAll"))
            all->SetCheck(false);
        if (CControlUI* title = ui.FindControl(L"LabelTitle"))
            title->SetText(Text(36));
        if (auto* licence = ui.FindControl<CRichEditUI>(L"RichEditContent")) {
            std::string rtf = chinese ? "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 WenQuanYi Micro Hei;}}\\f0\\fs20 "
                                        "{\\b \\u26368?\\u32456?\\u29992?\\u25143?\\u35768?\\u21487?\\u21327?\\u35758?}\\par\\par "
                                        "\\u26412?\\u21327?\\u35758?\\u36866?\\u29992?\\u20110?Zylotec Studio\\u12290?\\par}"
                                      : "{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs20 {\\b End-user licence agreement}\\par\\par "
                                        "This agreement applies to Zylotec Studio. Please read it carefully before "
                                        "you install the product.\\par\\par 1. Grant of licence\\par 2. Restrictions\\par}";
            EDITSTREAM stream = {};
            // The callback empties rtf through this pointer, so the string must be writable and is
            // used up after StreamIn.
            stream.dwCookie = reinterpret_cast<DWORD_PTR>(&rtf);
            stream.pfnCallback = ReadSampleLicence;
            licence->StreamIn(SF_RTF, stream);
        }
        if (layout_ != L"ZylInstallWelcome.xml")
            return;
        ui.FindControl(L"TextProductInfo")->SetText(Text(29));
        ui.FindControl(L"chkSelAll")->SetText(Text(37));
        ui.FindControl(L"chkApplyAll")->SetText(Text(38));
        ui.FindControl(L"ButtonLicense")->SetText(Text(39));
        ui.FindControl(L"chkShortCut")->SetText(Text(40));
        ui.FindControl<CCheckBoxUI>(L"chkApplyAll")->SetCheck(true);
        ui.FindControl<CCheckBoxUI>(L"chkShortCut")->SetCheck(true);
        ui.FindControl(L"EditSavePath")->SetText(L"C:\\Program Files (x86)\\Zylotec\\Studio\\");
        ui.FindControl(L"LabelNeedSpace")->SetText(FormatSkinNumber(Text(30), 412.6));
        ui.FindControl(L"LabelFreeSpace")->SetText(FormatSkinNumber(Text(31), 48213.9));
        FillTree(ui.FindControl<CTreeViewUI>(L"TreeComponent"));
        // Unchecked to agree with the sample tree, where "Export filters" and "Help and manuals"
        // are not chosen.
        ui.FindControl<CCheckBoxUI>(L"chkSelAll")->SetCheck(false);
    }

    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL& handled) override
    {
        return CaptionHitTest(lParam, {L"Button", L"Option", L"Text", L"Edit", L"Label", L"ScrollBar", L"CheckBox"});
    }

private:
    std::wstring layout_;
};

// Walks the top-level windows of the class, as another process may show one of the same class. A
// window that is created but not yet visible is passed over, and the caller tries again later.
HWND FindShownWindow()
{
    HWND found = nullptr;
    do {
        // The last window found is where the search goes on; null starts it at the top. When none
        // is left, found is null and the loop ends.
        found = FindWindowExW(nullptr, found, windowClass.c_str(), nullptr);
        DWORD process = 0;
        GetWindowThreadProcessId(found, &process);
        if (found && process == GetCurrentProcessId() && IsWindowVisible(found))
            return found;
    } while (found);
    return nullptr;
}

// Waits for the window, tells the script where it is, and closes it when
// the script is done.
unsigned __stdcall Watch(void*)
{
    HWND window = nullptr;
    // 500 tries of 20 ms give the window about 10 seconds to appear; after that the thread ends
    // without a ready file.
    for (int i = 0; i < 500 && !window; ++i) {
        Sleep(20);
        window = FindShownWindow();
    }
    if (!window)
        return 1;
    // Let every control draw itself.
    Sleep(700);
    RECT rect;
    GetWindowRect(window, &rect);
    if (FILE* ready = _wfopen(readyFile.c_str(), L"w")) {
        // A window from (100, 80) to (700, 480) is written as "600x400+100+80".
        fprintf(ready, "%ldx%ld+%ld+%ld\n", rect.right - rect.left, rect.bottom - rect.top, rect.left, rect.top);
        fclose(ready);
    }
    // This wait has no time limit: the window stays open for as long as the script needs.
    while (GetFileAttributesW(doneFile.c_str()) == INVALID_FILE_ATTRIBUTES)
        Sleep(50);
    // The window belongs to the main thread, so the close command is posted to its message loop,
    // and this thread need not wait for it.
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}

} // namespace

int main()
{
    int argc = 0;
    LocalPtr<LPWSTR> arguments(CommandLineToArgvW(GetCommandLineW(), &argc));
    if (!arguments || argc < 5)
        return 100;
    wchar_t** argv = arguments.Get();
    const std::wstring language = argv[1];
    const std::wstring what = argv[2];
    readyFile = argv[3];
    doneFile = argv[4];
    chinese = language == L"CHS";
    // Keep the pointer off the windows: no hot control, no tooltip.
    SetCursorPos(0, 0);

    CPaintManagerUI::LoadMultiLanguageString(L"ZylInstallRes.zip", language);
    // The first four characters decide: "box-confirm" gives the message box class, "page" or a
    // layout file the class that ShowcasePage names.
    windowClass = what.compare(0, 4, L"box-") == 0 ? L"ZylInstallMessageBox" : L"ZylSkinShowcase";
    // The watcher must run before the window opens, because the calls below return only when the
    // window is closed, and it is the watcher that closes it.
    UniqueHandle watcher(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, Watch, nullptr, 0, nullptr)));
    ZylInstallUIController* controller = ZylInstallUIController::Instance();
    if (what == L"box-confirm") {
        controller->ShowConfirm(1, {Say(L"Zylotec Studio", L"Zylotec 工作室")});
    } else if (what == L"box-critical") {
        controller->ShowCritical(14, {L"D:\\Zylotec\\Studio\\Plug-ins"});
    } else {
        ShowcasePage page(what == L"page" ? L"ZylInstallWelcome.xml" : what);
        if (!page.Create(nullptr, Say(L"Zylotec Studio 2024 Setup", L"Zylotec 工作室 2024 安装"),
                         WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW | WS_EX_STATICEDGE))
            return 2;
        page.CenterWindow();
        page.ShowModal();
    }
    // Leaving main would end the watcher with the process, so it gets up to 30 seconds to finish.
    WaitForSingleObject(watcher.Get(), 30000);
    return 0;
}
