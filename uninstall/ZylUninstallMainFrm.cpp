#include "uninstall/ZylUninstallMainFrm.h"

#include "uninstall/RemovalCloseGuard.h"
#include "uninstall/ZylUninstallCmdParse.h"
#include "uninstall/ZylUninstallModel.h"
#include "uninstall/ZylUninstallProcess.h"
#include "uninstall/ZylUninstallUIController.h"
#include "uninstall/UninstallExitCode.h"

#include <cstdlib>
#include <cwchar>

using namespace DuiLib;

namespace {

constexpr UINT IconResource = 107;

bool IsNamed(const CControlUI* control, const wchar_t* name)
{
    // The null test lets OnClick pass a notification that has no sender.
    return control && _wcsicmp(control->GetName().c_str(), name) == 0;
}

} // namespace

std::wstring ZylUninstallMainFrm::GetZIPFileName() const
{
    return ZylUninstallModel::Instance()->GetResName();
}

void ZylUninstallMainFrm::InitWindow()
{
    HWND hwnd = GetHWND();
    SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) & ~WS_MAXIMIZEBOX);
    // The owner window and the controller are set before the logs are loaded and the removal
    // starts, so that boxes raised from there on can reach a window.
    ZylUninstallUIController::Instance()->SetOwnerWindow(hwnd);
    ZylUninstallModel::Instance()->SetUIController(ZylUninstallUIController::Instance());
    optionSelAll = m_PaintManager.FindControl<CCheckBoxUI>(L"OptionSelAll");
    treeView = m_PaintManager.FindControl<CTreeViewUI>(L"TreeViewUI");
    if (optionSelAll)
        optionSelAll->SetCheck(true);
    BuildComponentTree();
    if (ZylUninstallCmdParse::Instance()->IsQuiet()) {
        // The whole removal runs inside InitWindow here, and StartUninstall may end the process
        // without returning.
        ShowWindow(false);
        StartUninstall();
    }
}

void ZylUninstallMainFrm::BuildComponentTree()
{
    ZylUninstallModel* model = ZylUninstallModel::Instance();
    model->LoadLogs();
    tree.onChange = [this](int index) { ShowItemState(index); };
    std::vector<ZylUninstallNodeUI*> topLevel;
    for (int i = 0; i < model->GetNodeCount(); ++i) {
        IUninstallNode* node = model->GetNode(i);
        if (!node || !node->IsVisible())
            continue;
        auto* item = new ZylUninstallNodeUI();
        item->node = node;
        item->SetItemText(node->GetName());
        if (treeView) {
            item->SetItemTextColor(treeView->GetItemTextColor());
            item->SetItemHotTextColor(treeView->GetHotItemTextColor());
        }
        item->GetCheckBox()->OnNotify += MakeDelegate(this, &ZylUninstallMainFrm::OnNodeCheckClick);

        int parentIndex = -1;
        if (IUninstallNode* parent = node->GetParent()) {
            const std::wstring parentId = parent->GetId();
            for (std::size_t j = 0; j < items.size(); ++j) {
                if (items[j]->node->GetId() == parentId) {
                    parentIndex = static_cast<int>(j);
                    break;
                }
            }
        }
        items.push_back(item);
        if (parentIndex >= 0)
            items[static_cast<std::size_t>(parentIndex)]->Add(item);
        else
            topLevel.push_back(item);
        tree.AddItem(parentIndex, false, node->IsChecked());
        if (node->GetChildCount() > 0)
            item->SetAttribute(L"folderattr", FolderAttributeText);
    }
    for (ZylUninstallNodeUI* item : topLevel) {
        if (treeView)
            treeView->Add(item);
        else
            unshownItems.emplace_back(item);
    }
}

void ZylUninstallMainFrm::ShowItemState(int index)
{
    ZylUninstallNodeUI* item = items[static_cast<std::size_t>(index)];
    item->checkState = tree.State(index);
    // This is the only place on the page that writes the choice back to the component, so every
    // change of state has to pass through the tree's callback.
    item->node->SetChecked(tree.Checked(index));
    item->SetAttribute(L"checkboxattr", CheckBoxAttributeText(item->checkState));
}

bool ZylUninstallMainFrm::OnNodeCheckClick(void* param)
{
    auto* msg = static_cast<TNotifyUI*>(param);
    if (_wcsicmp(msg->sType.c_str(), L"click") != 0 || !msg->pSender)
        return true;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The sender is the check box, so its parent is compared with the items.
        if (items[i] != msg->pSender->GetParent())
            continue;
        selectAllArmed = false;
        tree.ClickItem(static_cast<int>(i));
        if (optionSelAll)
            optionSelAll->SetCheck(tree.AllChecked());
        selectAllArmed = true;
        break;
    }
    return true;
}

void ZylUninstallMainFrm::OnSelectAllClick()
{
    if (!selectAllArmed) {
        selectAllArmed = true;
        return;
    }
    if (!optionSelAll)
        return;
    // The box flips itself after this notification.
    tree.SelectAll(!optionSelAll->GetCheck());
}

void ZylUninstallMainFrm::Notify(TNotifyUI& msg)
{
    if (_wcsicmp(msg.sType.c_str(), L"click") == 0)
        OnClick(msg);
    WindowImplBase::Notify(msg);
}

void ZylUninstallMainFrm::OnClick(TNotifyUI& msg)
{
    if (IsNamed(msg.pSender, L"ButtonClose") || IsNamed(msg.pSender, L"ButtonCancel"))
        Close(1);
    else if (IsNamed(msg.pSender, L"ButtonMin"))
        SendMessageW(GetHWND(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    else if (IsNamed(msg.pSender, L"OptionSelAll"))
        OnSelectAllClick();
    else if (IsNamed(msg.pSender, L"ButtonUninstall"))
        StartUninstall();
}

void ZylUninstallMainFrm::StartUninstall()
{
    ZylUninstallModel* model = ZylUninstallModel::Instance();
    if (!model->ConfirmUninstall()) {
        // A refusal leaves a visible page open for another choice, but a quiet run has a hidden
        // page that nobody could close, so the process ends.
        if (ZylUninstallCmdParse::Instance()->IsQuiet())
            std::exit(UninstallExitNormal);
        return;
    }
    ShowWindow(false);
    ZylUninstallProcess page;
    if (!page.Create(GetHWND(), model->GetDisplayName().c_str(), WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                     WS_EX_APPWINDOW | WS_EX_STATICEDGE)) {
        // A quiet run must not wait on a page it cannot show.
        if (ZylUninstallCmdParse::Instance()->IsQuiet())
            std::exit(UninstallExitNoWindow);
        ShowWindow(true);
        return;
    }
    page.SetIcon(IconResource);
    page.CenterWindow();
    // ShowModal returns when the progress page has closed. The page object lives on this stack
    // frame and must last until then.
    page.ShowModal();
    Close(1);
}

LRESULT ZylUninstallMainFrm::ResponseDefaultKeyEvent(WPARAM key)
{
    // Enter does the same as the uninstall button, including the confirmation.
    if (key == VK_RETURN) {
        StartUninstall();
        return TRUE;
    }
    if (key == VK_ESCAPE) {
        Close(1);
        return TRUE;
    }
    return FALSE;
}

LRESULT ZylUninstallMainFrm::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // This ends the thread's message loop. Leaving handled FALSE lets the normal handling of the
    // message go on.
    PostQuitMessage(0);
    handled = FALSE;
    return 0;
}

LRESULT ZylUninstallMainFrm::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    return CaptionHitTest(lParam, {L"Button", L"Option", L"Text", L"Label", L"ScrollBar", L"CheckBox"});
}

LRESULT ZylUninstallMainFrm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The page stays, hidden, under the progress page while the removal runs.
    LRESULT refused = 0;
    if (HandleCloseDuringRemoval(message, wParam, refused))
        return refused;
    return WindowImplBase::HandleMessage(message, wParam, lParam);
}

LRESULT ZylUninstallMainFrm::OnSysCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    // Windows uses the low four bits of the command itself, so they are masked off: 0xF063 becomes
    // 0xF060, which is SC_CLOSE.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        // Closing the page this way drops a whole removal, so that the steps at exit that depend
        // on it are not taken.
        ZylUninstallModel::Instance()->SetUninstallAll(false);
        Close(1);
        return 0;
    }
    handled = FALSE;
    return 0;
}
