/*
 * Fills a window's controls from the install model, passes what the user picks back to that model,
 * and hands over to the progress window once the model's check passes and the licence is accepted.
 * Component choices run from a tree item's box or the select-all box into states, whose callback
 * redraws the item and sets the flag on its model node; the space labels are then worked out again
 * from the model. The folder runs from the edit box into the model through the box's text
 * notification. InitWindow has to come first, because it finds the controls, which stay null where
 * the skin lacks them, and builds the tree.
 */
#include "install/ZylInstallWelcomeWnd.h"

#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/ZylInstallCmdParse.h"
#include "config/ZylInstallNode.h"
#include "engine/IInstallModel.h"
#include "engine/InstallExitCode.h"
#include "install/InstallResources.h"
#include "install/ZylInstallProcessWnd.h"
#include "install/ZylInstallProtocalWnd.h"
#include "install/ZylInstallUIController.h"
#include "toolkit/CPaintManagerUI.h"
#include "toolkit/SkinText.h"

#include <shlobj.h>

#include <cwctype>

using DuiLib::CPaintManagerUI;

namespace {

// Keys into the multi-language string table, so a changed number picks another text. The closing
// question is passed to the controller's ShowConfirm by number; the others are looked up here.
constexpr int kCloseQuestion = 1;
constexpr int kProductInfoText = 29;
constexpr int kNeedSpaceFormat = 30;
constexpr int kFreeSpaceFormat = 31;
constexpr int kSelectAllText = 37;
constexpr int kApplyAllText = 38;
constexpr int kLicenceButtonText = 39;
constexpr int kShortcutText = 40;
constexpr int kFixedPathTip = 61;
constexpr int kNeededSuffix = 219;
constexpr int kLicenceRefusal = 220;
constexpr int kNeedSpaceGbFormat = 221;
constexpr int kFreeSpaceGbFormat = 222;
constexpr int kMissingDrive = 223;

// The licence page opens this far right of and below the page's corner.
constexpr int kLicenceOffsetX = 80;
constexpr int kLicenceOffsetY = 55;

// Kept as doubles so that FormatSpace divides without cutting off the fraction.
constexpr double kBytesPerMiB = 1048576.0;
constexpr double kBytesPerGiB = 1073741824.0;

// A needed component's box: checked, drawn disabled, since it cannot be
// cleared.
const wchar_t kNeededBoxAttribute[] =
    L"padding=\"2,1,5,0\" width=\"15\" height=\"15\" normalimage=\"file='blue_checked_needed.png'\" "
    L"selectedimage=\"file='blue_checked_needed.png'\" ";

// A number without an entry gives an empty text, so a gap in the table leaves a control blank.
std::wstring Text(int id)
{
    return CPaintManagerUI::GetMultiLanguageString(id).value_or(L"");
}

bool IsSilent()
{
    return ZylInstallCmdParse::Instance()->IsSilent();
}

const wchar_t* BoxAttribute(const IInstallNode& node, NodeCheckState state)
{
    return node.IsNeeded() && state == NodeChecked ? kNeededBoxAttribute : CheckBoxAttributeText(state);
}

// The drive letter's root of a path ("D:\"), when the path begins with one
// that names no drive of the system; empty otherwise.
std::wstring MissingDrive(const std::wstring& path)
{
    // Only a letter followed by a colon is looked at, so a share such as \\server\dir never counts
    // as a missing drive. Q:\App gives the root Q:\, which is returned when no such drive exists.
    if (path.size() < 2 || path[1] != L':' || !iswalpha(path[0]))
        return std::wstring();
    const std::wstring root = path.substr(0, 2) + L"\\";
    return GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR ? root : std::wstring();
}

} // namespace

std::wstring FormatSpace(const std::wstring& megabytes, const std::wstring& gigabytes, std::uint64_t bytes)
{
    const double value = static_cast<double>(bytes);
    // 1610612736 bytes give 1.5 in the gigabyte format, or 1536 in the megabyte format when the
    // first is empty; 524288000 bytes give 500 megabytes.
    if (value >= kBytesPerGiB && !gigabytes.empty())
        return FormatSkinNumber(gigabytes, value / kBytesPerGiB);
    return FormatSkinNumber(megabytes, value / kBytesPerMiB);
}

void ZylInstallWelcomeWnd::InitWindow()
{
    ClearMaximizeBox();
    IInstallModel* model = GetInstallModel();
    ZylInstallUIController* controller = ZylInstallUIController::Instance();
    // The controller learns its owner window before the model is given the controller.
    controller->SetOwnerWindow(GetHWND());
    model->SetUIController(controller);

    buttonChoosePath = m_PaintManager.FindControl<DuiLib::CButtonUI>(L"ButtonChoosePath");
    buttonInstall = m_PaintManager.FindControl<DuiLib::CButtonUI>(L"ButtonInstall");
    chkSelAll = m_PaintManager.FindControl<DuiLib::COptionUI>(L"chkSelAll");
    chkApplyAll = m_PaintManager.FindControl<DuiLib::COptionUI>(L"chkApplyAll");
    if (auto* licence = m_PaintManager.FindControl(L"ButtonLicense"))
        licence->SetText(Text(kLicenceButtonText));
    if (chkSelAll)
        chkSelAll->SetText(Text(kSelectAllText));
    if (chkApplyAll)
        chkApplyAll->SetText(Text(kApplyAllText));

    // The configured default sets both the licence box and the Install button, so they start in
    // step; OnApplyAllClick keeps them so afterwards.
    const InstallConfig config = model->GetInstallConfig();
    if (chkApplyAll)
        chkApplyAll->Selected(config.DefaultApply);
    if (buttonInstall)
        buttonInstall->SetEnabled(config.DefaultApply);

    chkShortCut = m_PaintManager.FindControl<DuiLib::COptionUI>(L"chkShortCut");
    if (chkShortCut) {
        // A box about a shortcut that the product does not have would
        // promise what never comes.
        const bool defined = model->DefinesDesktopShortcut();
        chkShortCut->SetText(Text(kShortcutText));
        chkShortCut->Selected(defined);
        chkShortCut->SetVisible(defined);
        // Told to the model directly, since OnShortcutClick runs for clicks only and the value set
        // above is not a click.
        model->SetCreateShortcut(defined);
    }
    labelLicenceHint = m_PaintManager.FindControl(L"LabelLicenceHint");

    labelNeedSpace = m_PaintManager.FindControl(L"LabelNeedSpace");
    labelFreeSpace = m_PaintManager.FindControl(L"LabelFreeSpace");
    editSavePath = m_PaintManager.FindControl<DuiLib::CEditUI>(L"EditSavePath");
    if (editSavePath) {
        editSavePath->SetText(model->GetDefaultInstallPath());
        // Attached after the first text, which the model knows already.
        editSavePath->OnNotify += DuiLib::MakeDelegate(this, &ZylInstallWelcomeWnd::OnPathNotify);
    }
    if (auto* info = m_PaintManager.FindControl(L"TextProductInfo"))
        info->SetText(Text(kProductInfoText));
    treeComponent = m_PaintManager.FindControl<DuiLib::CTreeViewUI>(L"TreeComponent");

    // The tree comes before the labels: building it can change the nodes' checked flags, and the
    // needed space is asked of the model afterwards.
    BuildComponentTree();
    UpdateSpaceLabels();

    if (model->GetInstallConfig().InstallPathFixed) {
        const auto tip = CPaintManagerUI::GetMultiLanguageString(kFixedPathTip);
        // The casts give the braced list one element type. Either pointer may be null when the
        // layout lacks the control.
        for (DuiLib::CControlUI* control : {static_cast<DuiLib::CControlUI*>(buttonChoosePath),
                                            static_cast<DuiLib::CControlUI*>(editSavePath)}) {
            if (!control)
                continue;
            control->SetEnabled(false);
            if (tip)
                control->SetToolTip(*tip);
        }
    }

    // Has to stay last: StartInstall reads the path box and the licence box, which must hold their
    // defaults by then.
    if (IsSilent())
        StartInstall();
}

// Makes one item for each visible node, in the model's order, and enters it in items and states
// under the same index. Top items join the tree view only after the loop, when their children are
// already attached.
void ZylInstallWelcomeWnd::BuildComponentTree()
{
    IInstallModel* model = GetInstallModel();
    // Set before the first AddItem, so that changes made while the tree grows already reach the
    // items and their nodes.
    states.onChange = [this](int index) { ShowNodeState(index); };
    for (int i = 0; i < model->GetNodeCount(); ++i) {
        IInstallNode* node = model->GetNode(i);
        if (!node || !node->IsVisible())
            continue;
        // The item under the first item shown for the node's parent; a
        // parent not shown (invisible, or later in the model's order)
        // leaves it at the top.
        int parent = -1;
        if (IInstallNode* up = node->GetParent()) {
            const std::wstring parentPath = up->GetPath();
            for (ZylInstallNodeUI* item : items) {
                // Nodes are compared by path, not by pointer, and the search stops at the first
                // match, so of two items with the same path the earlier one gets the child.
                if (item->node->GetPath() == parentPath) {
                    parent = item->treeIndex;
                    break;
                }
            }
        }
        // The index is the item's place in items, not the model's: hidden nodes take no number.
        // With node 1 hidden, node 2 gets index 1.
        auto* item = new ZylInstallNodeUI(node, static_cast<int>(items.size()));
        item->SetFont(1);
        // A needed component says so: its box cannot be cleared.
        item->SetItemText(node->GetCaption() + (node->IsNeeded() ? Text(kNeededSuffix) : std::wstring()));
        if (treeComponent) {
            item->SetItemTextColor(treeComponent->GetItemTextColor());
            item->SetItemHotTextColor(treeComponent->GetHotItemTextColor());
        }
        item->GetCheckBox()->OnNotify += DuiLib::MakeDelegate(this, &ZylInstallWelcomeWnd::OnNodeCheckClick);
        if (parent >= 0)
            items[parent]->Add(item);
        // The item must be in items before states learns of it, because ShowNodeState looks up the
        // reported index there.
        items.push_back(item);
        states.AddItem(parent, node->IsNeeded(), node->IsChecked());
        // A needed node that the model left unchecked is never set by the
        // rule: its item shows the state of a new item.
        item->SetAttribute(L"checkboxattr", BoxAttribute(*node, item->checkState));
        if (node->GetChildCount() > 0)
            item->SetAttribute(L"folderattr", FolderAttributeText);
    }
    for (ZylInstallNodeUI* item : items) {
        // Only top items are handed over; a child already hangs under its parent item and must not
        // be added twice.
        if (!item->GetParentNode()) {
            if (treeComponent)
                treeComponent->Add(item);
            else
                unshownItems.emplace_back(item);
        }
    }
    UpdateSelectAll();
}

// The callback of states. The item keeps the full three-way state for its picture, while the node
// takes only the yes or no that states derives from it.
void ZylInstallWelcomeWnd::ShowNodeState(int treeIndex)
{
    ZylInstallNodeUI* item = items[treeIndex];
    item->checkState = states.State(treeIndex);
    item->SetAttribute(L"checkboxattr", BoxAttribute(*item->node, item->checkState));
    item->node->SetChecked(states.Checked(treeIndex));
}

void ZylInstallWelcomeWnd::UpdateSelectAll()
{
    if (chkSelAll)
        chkSelAll->Selected(states.AllChecked());
}

// The item is found as the direct parent of the clicked box, so a box nested any deeper in the
// item would no longer be recognised.
bool ZylInstallWelcomeWnd::OnNodeCheckClick(void* param)
{
    const auto* msg = static_cast<DuiLib::TNotifyUI*>(param);
    if (msg->sType != L"click")
        return true;
    // The check box belongs to its item.
    auto* item = dynamic_cast<ZylInstallNodeUI*>(msg->pSender ? msg->pSender->GetParent() : nullptr);
    if (!item)
        return true;
    // The state changes first, since its callback sets the nodes' flags and the two updates read
    // the result.
    states.ClickItem(item->treeIndex);
    UpdateSelectAll();
    UpdateSpaceLabels();
    return true;
}

void ZylInstallWelcomeWnd::OnSelectAllClick()
{
    // The box sends its click before it flips: the new state is the
    // opposite of what it shows now.
    const bool check = !chkSelAll->IsSelected();
    states.SelectAll(check);
    // The flip that follows leaves the box checked exactly when every item
    // is fully checked.
    chkSelAll->Selected(!states.AllChecked());
    UpdateSpaceLabels();
}

// Without a path box, or with an empty path, both labels are blanked.
void ZylInstallWelcomeWnd::UpdateSpaceLabels()
{
    std::wstring need;
    std::wstring free;
    const std::wstring path = editSavePath ? editSavePath->GetText() : std::wstring();
    if (!path.empty()) {
        IInstallModel* model = GetInstallModel();
        need = FormatSpace(Text(kNeedSpaceFormat), Text(kNeedSpaceGbFormat), model->GetNeedSpace());
        const std::wstring missing = MissingDrive(path);
        // On a letter without a drive, the text for a missing drive, filled with the root, takes
        // the place of the free space.
        free = missing.empty() ? FormatSpace(Text(kFreeSpaceFormat), Text(kFreeSpaceGbFormat), model->GetFreeSpace(path))
                               : FillPlaceholders(Text(kMissingDrive), {missing});
    }
    if (labelNeedSpace)
        labelNeedSpace->SetText(need);
    if (labelFreeSpace)
        labelFreeSpace->SetText(free);
}

void ZylInstallWelcomeWnd::Notify(DuiLib::TNotifyUI& msg)
{
    if (_wcsicmp(msg.sType.c_str(), L"click") == 0)
        OnClick(msg);
    // The base class gets each message, including the clicks handled above.
    ZylInstallPage::Notify(msg);
}

// Chooses by the sender's name, ignoring case. The select-all branch also tests its pointer,
// because OnSelectAllClick uses it without a test.
void ZylInstallWelcomeWnd::OnClick(DuiLib::TNotifyUI& msg)
{
    if (!msg.pSender)
        return;
    const wchar_t* name = msg.pSender->GetName().c_str();
    if (_wcsicmp(name, L"ButtonClose") == 0)
        ConfirmClose();
    else if (_wcsicmp(name, L"ButtonMin") == 0)
        Minimize();
    else if (_wcsicmp(name, L"chkSelAll") == 0 && chkSelAll)
        OnSelectAllClick();
    else if (_wcsicmp(name, L"ButtonChoosePath") == 0)
        OnChoosePath();
    else if (_wcsicmp(name, L"chkApplyAll") == 0)
        OnApplyAllClick();
    else if (_wcsicmp(name, L"ButtonLicense") == 0)
        ShowLicence();
    else if (_wcsicmp(name, L"chkShortCut") == 0)
        OnShortcutClick();
    else if (_wcsicmp(name, L"ButtonInstall") == 0)
        StartInstall();
}

LRESULT ZylInstallWelcomeWnd::ResponseDefaultKeyEvent(WPARAM key)
{
    // Enter works even while the Install button is disabled; StartInstall looks at the licence
    // itself and shows the refusal.
    if (key == VK_RETURN) {
        StartInstall();
        return TRUE;
    }
    if (key == VK_ESCAPE) {
        ConfirmClose();
        return TRUE;
    }
    return FALSE;
}

LRESULT ZylInstallWelcomeWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL&)
{
    ZylInstallUIController::Instance()->Exit(0);
    return 0;
}

LRESULT ZylInstallWelcomeWnd::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    return CaptionHitTest(lParam, {L"Button", L"Option", L"Text", L"Edit", L"Label", L"ScrollBar", L"CheckBox"});
}

LRESULT ZylInstallWelcomeWnd::OnSysCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    // Windows uses the low four bits of wParam for itself, so they are masked off before the
    // comparison. Closing through the system menu or Alt+F4 thus asks the same question as the
    // close button.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        ConfirmClose();
        return 0;
    }
    handled = FALSE;
    return 0;
}

void ZylInstallWelcomeWnd::ConfirmClose()
{
    const std::wstring product = GetInstallModel()->GetInstallConfig().ProjectName;
    if (ZylInstallUIController::Instance()->ShowConfirm(kCloseQuestion, {product}) == 1)
        Close(1);
}

void ZylInstallWelcomeWnd::OnApplyAllClick()
{
    // The box flips after its click: it is about to become what it does not
    // show now.
    if (buttonInstall && chkApplyAll)
        buttonInstall->SetEnabled(!chkApplyAll->IsSelected());
    // A hint from an earlier refusal is out of date once the box is clicked, whichever way it
    // goes.
    if (labelLicenceHint)
        labelLicenceHint->SetVisible(false);
}

void ZylInstallWelcomeWnd::ShowLicenceRefusal()
{
    if (labelLicenceHint) {
        labelLicenceHint->SetText(Text(kLicenceRefusal));
        labelLicenceHint->SetVisible(true);
    }
    if (chkApplyAll)
        chkApplyAll->SetFocus();
}

LRESULT ZylInstallWelcomeWnd::HandleCustomMessage(UINT message, WPARAM, LPARAM lParam, BOOL& handled)
{
    // Stays FALSE even when the hint is shown, so that the cursor message gets its usual handling.
    handled = FALSE;
    // A click on the Install button while it waits for the licence: the
    // disabled button takes no click, but the cursor's question about the
    // press comes up to the page.
    if (message == WM_SETCURSOR && HIWORD(lParam) == WM_LBUTTONDOWN && buttonInstall && !buttonInstall->IsEnabled()) {
        // WM_SETCURSOR carries no position, so the cursor is asked for it and the point is turned
        // into client coordinates to match the button's rectangle.
        POINT point = {};
        GetCursorPos(&point);
        ScreenToClient(GetHWND(), &point);
        if (PtInRect(&buttonInstall->GetPos(), point))
            ShowLicenceRefusal();
    }
    return 0;
}

void ZylInstallWelcomeWnd::OnShortcutClick()
{
    if (chkShortCut)
        GetInstallModel()->SetCreateShortcut(!chkShortCut->IsSelected());
}

void ZylInstallWelcomeWnd::OnChoosePath()
{
    BROWSEINFOW browse = {};
    browse.hwndOwner = GetHWND();
    browse.lpszTitle = L"";
    CoTaskMemPtr<ITEMIDLIST> chosen(SHBrowseForFolderW(&browse));
    wchar_t folder[MAX_PATH] = {};
    // A cancelled dialog gives no item list, and a virtual folder has no file system path; in both
    // cases the former path stays.
    if (!chosen || !SHGetPathFromIDListW(chosen.Get(), folder))
        return;
    const std::wstring path = AddBackslash(folder);
    // Setting the text tells OnPathNotify, which updates the space labels.
    if (editSavePath)
        editSavePath->SetText(path);
    // Also set here, because a layout without the path box sends no text notification.
    GetInstallModel()->SetInstallPath(path);
}

// Runs for each change of the text, so the model also receives half-typed folders. The box is not
// null here, since the delegate is attached only when it was found.
bool ZylInstallWelcomeWnd::OnPathNotify(void* param)
{
    const auto* msg = static_cast<DuiLib::TNotifyUI*>(param);
    if (msg->pSender && msg->pSender->GetName() == L"EditSavePath" && msg->sType == L"textchanged") {
        GetInstallModel()->SetInstallPath(AddBackslash(editSavePath->GetText()));
        UpdateSpaceLabels();
    }
    return true;
}

void ZylInstallWelcomeWnd::ShowLicence()
{
    RECT page = {};
    GetWindowRect(GetHWND(), &page);
    ZylInstallProtocalWnd licence;
    licence.CreateLicencePage(GetHWND());
    // Worked out in screen coordinates: a page at 300,200 puts the licence at 380,255. It is moved
    // before ShowModal, which returns only once the licence is closed.
    SetWindowPos(licence.GetHWND(), nullptr, page.left + kLicenceOffsetX, page.top + kLicenceOffsetY, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    licence.ShowModal();
}

// Shared by the Install button, the Enter key and silent runs. When the check fails in a run with
// a user, nothing further happens here and the page stays open.
void ZylInstallWelcomeWnd::StartInstall()
{
    IInstallModel* model = GetInstallModel();
    // A layout without the path box or the licence box installs into the
    // default folder, with the licence as the configuration accepts it.
    const std::wstring path = editSavePath ? editSavePath->GetText() : model->GetDefaultInstallPath();
    // An empty path is passed on unchanged, since a lone backslash would name the root of a drive.
    // The model needs the path before CheckBeforeInstall, which is given none.
    model->SetInstallPath(path.empty() ? path : AddBackslash(path));
    const bool ok = model->CheckBeforeInstall();
    const bool accepted = chkApplyAll ? chkApplyAll->IsSelected() : model->GetInstallConfig().DefaultApply;
    if (ok && accepted) {
        // The page is only hidden, not closed, because its window owns the progress window until
        // RunModal returns.
        ShowWindow(false);
        ZylInstallProcessWnd progress;
        progress.RunModal(GetHWND());
        Close(1);
    } else if (IsSilent()) {
        // A silent run has nobody to read a hint, so a failed check and an unaccepted licence both
        // end in this exit code.
        ZylInstallUIController::Instance()->Exit(ExitSilentCheckFailed);
    } else if (ok) {
        ShowLicenceRefusal();
    }
}
