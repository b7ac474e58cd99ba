#include "gui/GuiWindow.h"

#include <algorithm>

#include "gui/GuiDrawContext.h"
#include "gui/GuiHandlerScope.h"
#include "gui/GuiKey.h"
#include "platform/Locks.h"
#include "gui/GuiMouse.h"
#include "gui/GuiSystem.h"
#include "gui/GuiWindowLayer.h"

using pelm::platform::InputEvent;
using pelm::platform::InputKind;
using pelm::platform::WindowBackend;

namespace {

WindowBackend* Backend()
{
    return pelm::platform::GetWindowBackend();
}

// Keys that the plain window hands over on key down (and drops as characters).
bool IsCommandKey(int32_t code)
{
    switch (code) {
    case 8: case 13: case 27: case 37: case 38: case 39: case 40: case 46: return true;
    default: return false;
    }
}

// Whether a layer's pixels cover all of an area (window coordinates).
bool Covers(const GuiRect& layerRect, const GuiBitmap* bitmap, const GuiRect& area)
{
    return bitmap && area.left >= layerRect.left && area.top >= layerRect.top &&
           area.right <= layerRect.left + bitmap->m_iWidth && area.bottom <= layerRect.top + bitmap->m_iHeight;
}

// What is still to be composed over a band of the base, by runs of columns
// (a few per band: where the cables' ink starts and ends). The bottom layer,
// when it covers the band, is put where it is due over cleared pixels; the
// 0 pixels of layers without ink there cap each colour at 254 and raise the
// alpha by one, so they are counted and applied in one pass, together with
// the bottom layer's row while it is in the cache. Anything with ink is
// composed over a run only after what is due there.
class PendingComposition {
public:
    PendingComposition(GuiOffscreenContext* base, int32_t left, int32_t right, int32_t top, int32_t rows,
                       std::vector<GuiComposeRun>& runs)
        : m_base(base), m_right(right), m_top(top), m_rows(rows), m_runs(runs)
    {
        m_runs.assign(1, GuiComposeRun{left, 0, false});
    }

    // The bottom layer's bitmap, whose pixel (x + dx, y + dy) lies over the
    // base's (x, y), put over the whole band.
    void SetBottom(GuiBitmap* bitmap, int32_t dx, int32_t dy)
    {
        m_bottom = bitmap;
        m_dx = dx;
        m_dy = dy;
        for (GuiComposeRun& run : m_runs)
            run.bottomDue = true;
    }
    // Whether a layer's area of the base (rows top..top + rows) spans the band's rows.
    bool SpansRows(int32_t top, int32_t rows) const { return top == m_top && rows == m_rows; }
    // One more layer without ink over the columns left..right of the base.
    void AddTransparent(int32_t left, int32_t right)
    {
        Split(right);
        for (size_t i = Split(left); i < m_runs.size() && m_runs[i].left < right; ++i)
            m_runs[i].transparent = std::min(m_runs[i].transparent + 1, 255u);
    }
    // Composes what is due over the columns left..right of the base (all of
    // the band's before it is shown).
    void Apply(int32_t left, int32_t right)
    {
        Split(right);
        for (size_t i = Split(left); i < m_runs.size() && m_runs[i].left < right; ++i) {
            GuiComposeRun& run = m_runs[i];
            const int32_t width = EndOf(i) - run.left;
            if (run.bottomDue)
                m_base->PutBitmapOntoClear(run.left, m_top, width, m_rows, m_bottom, run.left + m_dx, m_top + m_dy,
                                           run.transparent);
            else if (run.transparent != 0)
                m_base->PutTransparent(run.left, m_top, width, m_rows, run.transparent);
            run.bottomDue = false;
            run.transparent = 0;
        }
    }

private:
    int32_t EndOf(size_t i) const { return i + 1 < m_runs.size() ? m_runs[i + 1].left : m_right; }
    // The index of the run starting at x, made by splitting the one holding
    // it (past the band's right: the number of runs).
    size_t Split(int32_t x)
    {
        if (x >= m_right)
            return m_runs.size();
        x = std::max(x, m_runs.front().left);
        auto run = std::upper_bound(m_runs.begin(), m_runs.end(), x,
                                    [](int32_t value, const GuiComposeRun& r) { return value < r.left; });
        --run;  // the run holding x
        if (run->left == x)
            return static_cast<size_t>(run - m_runs.begin());
        const auto index = static_cast<size_t>(run - m_runs.begin()) + 1;
        GuiComposeRun split = *run;
        split.left = x;
        m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(index), split);
        return index;
    }

    GuiOffscreenContext* m_base;
    int32_t m_right, m_top, m_rows;
    std::vector<GuiComposeRun>& m_runs;
    GuiBitmap* m_bottom = nullptr;
    int32_t m_dx = 0, m_dy = 0;
};

// Composes the area (width x height at dstX, dstY of the base; srcX, srcY of
// the layer) as PutBitmap does, but reads the layer only over the column runs
// that may hold ink: over the rest, its pixels are 0, whose effect is counted
// in pending (which is first composed over the whole layer's columns when the
// layer spans only some of the band's rows).
void ComposeLayer(GuiOffscreenContext* base, const GuiWindowLayer* layer, int32_t dstX, int32_t dstY, int32_t width,
                  int32_t height, int32_t srcX, int32_t srcY, PendingComposition& pending)
{
    const GuiBitmap* target = base->GetBitmap();
    GuiBitmap* source = layer->GetContext()->GetBitmap();
    if (!target || !source)
        return;
    // The area cut to both bitmaps, in layer coordinates.
    const int64_t shiftX = int64_t{dstX} - srcX, shiftY = int64_t{dstY} - srcY;
    const int64_t left = std::max<int64_t>({srcX, 0, -shiftX});
    const int64_t right = std::min<int64_t>({int64_t{srcX} + width, source->m_iWidth, target->m_iWidth - shiftX});
    const int64_t top = std::max<int64_t>({srcY, 0, -shiftY});
    const int64_t bottom = std::min<int64_t>({int64_t{srcY} + height, source->m_iHeight, target->m_iHeight - shiftY});
    if (left >= right || top >= bottom)
        return;
    const auto x0 = static_cast<int32_t>(left), x1 = static_cast<int32_t>(right);
    const auto y0 = static_cast<int32_t>(top), rows = static_cast<int32_t>(bottom - top);
    const auto toX = [shiftX](int32_t x) { return static_cast<int32_t>(x + shiftX); };
    const auto toY = static_cast<int32_t>(y0 + shiftY);
    const bool spansBand = pending.SpansRows(toY, rows);
    if (!spansBand)
        pending.Apply(toX(x0), toX(x1));
    int32_t x = x0;
    while (x < x1) {
        int32_t inkLeft = x1, inkRight = x1;
        if (!layer->FindInkedColumns(y0, y0 + rows, x, x1, &inkLeft, &inkRight)) {
            inkLeft = inkRight = x1;
        } else if (inkLeft < x || inkRight <= inkLeft || inkRight > x1) {
            inkLeft = x;  // not a run of the range asked for: everything left is composed
            inkRight = x1;
        }
        if (inkLeft > x) {
            if (spansBand)
                pending.AddTransparent(toX(x), toX(inkLeft));
            else
                base->PutTransparent(toX(x), toY, inkLeft - x, rows);
        }
        if (inkRight > inkLeft) {
            pending.Apply(toX(inkLeft), toX(inkRight));
            layer->GetContext()->CopyTo(base, toX(inkLeft), toY, inkRight - inkLeft, rows, inkLeft, y0);
        }
        x = inkRight;
    }
}

// Pixels per band of the composition: the band of the base bitmap and the
// layers' rows over it stay in the second-level cache.
constexpr int32_t kComposeBandPixels = 16384;

}  // namespace

GuiWindow::GuiWindow()
    : m_pKeyFocus(std::make_unique<GuiKeyFocus>())
{
    m_sink.owner = this;
}

GuiWindow::~GuiWindow()
{
    if (m_hWindow != 0)
        DestroyHandle();
    delete m_pBaseLayer;
    if (GuiMouse* mouse = GuiGetMouse())
        mouse->ForgetWindow(this);
}

// ---- platform side ----

bool GuiWindow::CreateIn(uintptr_t parent, const GuiRect& placement)
{
    WindowBackend* backend = Backend();
    if (!backend || m_hWindow != 0)
        return false;
    return FinishWindow(backend->CreateChildWindow(parent, placement.left, placement.top, placement.Width(),
                                                   placement.Height(), &m_sink),
                        placement.Width(), placement.Height());
}

bool GuiWindow::CreateDialog(uint64_t owner, int32_t width, int32_t height, const char* title)
{
    WindowBackend* backend = Backend();
    if (!backend || m_hWindow != 0)
        return false;
    return FinishWindow(backend->CreateDialogWindow(owner, width, height, title, &m_sink), width, height);
}

bool GuiWindow::FinishWindow(uint64_t window, int32_t width, int32_t height)
{
    WindowBackend* backend = Backend();
    m_hWindow = window;
    if (m_hWindow == 0)
        return false;
    m_iClientWidth = width;
    m_iClientHeight = height;
    if (!OnCreate()) {
        backend->DestroyWindow(m_hWindow);
        m_hWindow = 0;
        return false;
    }
    return true;
}

void GuiWindow::DestroyHandle()
{
    OnDestroy();
    if (m_hWindow != 0 && Backend())
        Backend()->DestroyWindow(m_hWindow);
    m_hWindow = 0;
}

void GuiWindow::DispatchInputEvent(const InputEvent& event)
{
    UiLock lock;
    // Ends before the lock: what a close retired meanwhile goes under it.
    GuiHandlerScope handler;
    OnInputEvent(event);
}

void GuiWindow::OnInputEvent(const InputEvent& event)
{
    const int32_t x = event.screenX, y = event.screenY;
    const GuiModifiers flags = event.flags;
    if (event.kind <= InputKind::MouseWheel) {
        GuiMouse* mouse = GuiGetMouse();
        if (!mouse) {
            if (event.kind != InputKind::MButtonUp)
                GuiMessageBox("Mouse=0", "error", 0, 0);
            return;
        }
        GuiMouseListener* holder = mouse->GetCaptureHolder();
        GuiMouseListener* target = holder ? holder : this;
        // Right and middle presses take the keyboard when nothing holds the
        // capture; a middle double click always does.
        const bool takesKeyboard = (!holder && (event.kind == InputKind::RButtonDown ||
                                                event.kind == InputKind::MButtonDown)) ||
                                   event.kind == InputKind::MButtonDblClk;
        if (takesKeyboard && Backend() && m_hWindow)
            Backend()->TakeFocus(m_hWindow);
        switch (event.kind) {
        case InputKind::LButtonDown: target->OnScreenLButtonDown(mouse, x, y, flags); break;
        case InputKind::LButtonDblClk: target->OnScreenLButtonDblClk(mouse, x, y, flags); break;
        case InputKind::LButtonUp: target->OnScreenLButtonUp(mouse, x, y, flags); break;
        case InputKind::RButtonDown: target->OnScreenRButtonDown(mouse, x, y, flags); break;
        case InputKind::RButtonDblClk: target->OnScreenRButtonDblClk(mouse, x, y, flags); break;
        case InputKind::RButtonUp: target->OnScreenRButtonUp(mouse, x, y, flags); break;
        case InputKind::MButtonDown: target->OnScreenMButtonDown(mouse, x, y, flags); break;
        case InputKind::MButtonDblClk: target->OnScreenMButtonDblClk(mouse, x, y, flags); break;
        case InputKind::MButtonUp: target->OnScreenMButtonUp(mouse, x, y, flags); break;
        case InputKind::MouseMove: target->OnScreenMouseMove(mouse, x, y, flags); break;
        default: target->OnScreenMouseWheel(mouse, x, y, event.axis, event.delta, flags); break;
        }
        return;
    }
    switch (event.kind) {
    case InputKind::KeyDown:
    case InputKind::KeyUp:
    case InputKind::Char: HandleKey(event); break;
    case InputKind::FocusIn:
        if (m_pKeyFocus->GetListener() && !m_pKeyFocus->HasFocus()) {
            m_pKeyFocus->OnSetFocusMessage();
            // The window was handed the keyboard: it takes keys again.
            if (Backend() && m_hWindow)
                Backend()->TakeFocus(m_hWindow);
        }
        break;
    case InputKind::FocusOut:
        if (GuiKey* key = GuiGetKey(); key && key->GetSink(m_hWindow))
            key->DropSinkFocus();
        if (m_pKeyFocus->HasFocus())
            m_pKeyFocus->OnKillFocusMessage();
        break;
    case InputKind::CaptureLost:
        if (GuiMouse* mouse = GuiGetMouse())
            mouse->DropCapture();
        break;
    case InputKind::Expose: Invalidate(nullptr); break;
    case InputKind::Destroyed: m_hWindow = 0; break;
    default: break;
    }
}

void GuiWindow::HandleKey(const InputEvent& event)
{
    // A sink holding this window's keyboard (an LCD's in-place editor) gets
    // the keys as they come: key downs with their repeats, key ups, characters.
    if (GuiKeySink* sink = GuiGetKeySink(m_hWindow)) {
        if (event.kind == InputKind::KeyDown)
            sink->SendKeyDown(event.keyCode, 0);
        else if (event.kind == InputKind::KeyUp)
            sink->SendKeyUp(event.keyCode, 0);
        else
            sink->SendChar(event.character, 0);
        return;
    }
    // A text field that holds the key focus gets the keys, mapped.
    if (m_pKeyFocus->GetListener() && m_pKeyFocus->HasFocus()) {
        if (event.kind == InputKind::KeyDown)
            m_pKeyFocus->OnKeyDownMessage(event.keyCode, event.flags, event.repeat);
        else if (event.kind == InputKind::KeyUp)
            m_pKeyFocus->OnKeyUpMessage(event.keyCode, event.flags);
        else
            m_pKeyFocus->OnCharMessage(event.character);
        return;
    }
    GuiKey* key = GuiGetKey();
    if (!key) {
        GuiMessageBox("Key=0", "error", 0, 0);
        return;
    }
    if (event.kind == InputKind::KeyDown && IsCommandKey(event.keyCode))
        key->Char(event.keyCode, 0);
    else if (event.kind == InputKind::Char && !IsCommandKey(event.character))
        key->Char(event.character, 0);
}

GuiDragEffect GuiWindow::DispatchDragEvent(const GuiDragEvent& event)
{
    UiLock lock;
    GuiHandlerScope handler;
    GuiDragToken* token = GuiGetDragToken();
    if (!token)
        return kGuiDragNone;
    if (event.kind == GuiDragEvent::Leave) {
        OnScreenDragLeave(token);
        return kGuiDragNone;
    }
    std::unique_ptr<GuiDragData> data = GuiMakeDragData(event);
    int32_t effect = 0;
    const int32_t x = event.screen.x, y = event.screen.y;
    if (event.kind == GuiDragEvent::Enter)
        OnScreenDragEnter(token, data.get(), x, y, event.flags, &effect);
    else if (event.kind == GuiDragEvent::Over)
        OnScreenDragOver(token, data.get(), x, y, event.flags, &effect);
    else
        OnScreenDrop(token, data.get(), x, y, event.flags, &effect);
    return GuiMapDragEffect(effect);
}

// ---- mouse road ----

bool GuiWindow::ScreenMouse(Mouse kind, GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    RecordMouseEvent(mouse, x, y, flags);
    GuiPoint point{x, y};
    ScreenToClient(&point);
    return ClientMouse(kind, mouse, point.x, point.y, flags);
}

bool GuiWindow::ClientMouse(Mouse kind, GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    // Top down; a copy, since a handler may change the stack.
    const std::vector<GuiWindowLayer*> layers = m_layers;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        GuiWindowLayer* layer = *it;
        if (!layer->IsVisible() || !GuiPtInRect(layer->GetRect(), GuiPoint{x, y}))
            continue;
        const int32_t lx = x - layer->GetRect().left, ly = y - layer->GetRect().top;
        bool taken = false;
        switch (kind) {
        case Mouse::LDown: taken = layer->OnLayerLButtonDown(mouse, lx, ly, flags); break;
        case Mouse::LDbl: taken = layer->OnLayerLButtonDblClk(mouse, lx, ly, flags); break;
        case Mouse::LUp: taken = layer->OnLayerLButtonUp(mouse, lx, ly, flags); break;
        case Mouse::RDown: taken = layer->OnLayerRButtonDown(mouse, lx, ly, flags); break;
        case Mouse::RDbl: taken = layer->OnLayerRButtonDblClk(mouse, lx, ly, flags); break;
        case Mouse::RUp: taken = layer->OnLayerRButtonUp(mouse, lx, ly, flags); break;
        case Mouse::MDown: taken = layer->OnLayerMButtonDown(mouse, lx, ly, flags); break;
        case Mouse::MDbl: taken = layer->OnLayerMButtonDblClk(mouse, lx, ly, flags); break;
        case Mouse::MUp: taken = layer->OnLayerMButtonUp(mouse, lx, ly, flags); break;
        case Mouse::Move: taken = layer->OnLayerMouseMove(mouse, lx, ly, flags); break;
        }
        if (taken)
            return true;
    }
    return false;
}

#define QEL_WINDOW_MOUSE(Name, Kind)                                                                 \
    bool GuiWindow::OnScreen##Name(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)      \
    {                                                                                                \
        return ScreenMouse(Mouse::Kind, mouse, x, y, flags);                                         \
    }                                                                                                \
    bool GuiWindow::On##Name(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)            \
    {                                                                                                \
        return ClientMouse(Mouse::Kind, mouse, x, y, flags);                                         \
    }
QEL_WINDOW_MOUSE(LButtonDown, LDown)
QEL_WINDOW_MOUSE(LButtonDblClk, LDbl)
QEL_WINDOW_MOUSE(LButtonUp, LUp)
QEL_WINDOW_MOUSE(RButtonDown, RDown)
QEL_WINDOW_MOUSE(RButtonDblClk, RDbl)
QEL_WINDOW_MOUSE(RButtonUp, RUp)
QEL_WINDOW_MOUSE(MButtonDown, MDown)
QEL_WINDOW_MOUSE(MButtonDblClk, MDbl)
QEL_WINDOW_MOUSE(MButtonUp, MUp)
QEL_WINDOW_MOUSE(MouseMove, Move)
#undef QEL_WINDOW_MOUSE

bool GuiWindow::OnScreenMouseWheel(GuiMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                                    GuiModifiers flags)
{
    GuiPoint point{x, y};
    ScreenToClient(&point);
    return OnMouseWheel(mouse, point.x, point.y, axis, delta, flags);
}

bool GuiWindow::OnMouseWheel(GuiMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                              GuiModifiers flags)
{
    const std::vector<GuiWindowLayer*> layers = m_layers;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        GuiWindowLayer* layer = *it;
        if (layer->IsVisible() && GuiPtInRect(layer->GetRect(), GuiPoint{x, y}) &&
            layer->OnLayerMouseWheel(mouse, x - layer->GetRect().left, y - layer->GetRect().top, axis, delta, flags))
            return true;
    }
    return false;
}

// ---- drag road ----

bool GuiWindow::OnScreenDragEnter(GuiDragToken* token, GuiDragData* data, int32_t x, int32_t y,
                                   GuiModifiers flags, int32_t* effect)
{
    for (GuiWindowLayer* layer : std::vector<GuiWindowLayer*>(m_layers))
        if (layer->IsVisible() && layer->OnScreenDragEnter(token, data, x, y, flags, effect))
            return true;
    GuiPoint point{x, y};
    ScreenToClient(&point);
    return OnDragEnter(token, data, point.x, point.y, flags, effect);
}

bool GuiWindow::OnScreenDragOver(GuiDragToken* token, GuiDragData* data, int32_t x, int32_t y, GuiModifiers flags,
                                  int32_t* effect)
{
    for (GuiWindowLayer* layer : std::vector<GuiWindowLayer*>(m_layers))
        if (layer->IsVisible() && layer->OnScreenDragOver(token, data, x, y, flags, effect))
            return true;
    GuiPoint point{x, y};
    ScreenToClient(&point);
    return OnDragOver(token, data, point.x, point.y, flags, effect);
}

bool GuiWindow::OnScreenDragLeave(GuiDragToken* token)
{
    for (GuiWindowLayer* layer : std::vector<GuiWindowLayer*>(m_layers))
        if (layer->IsVisible() && layer->OnScreenDragLeave(token))
            return true;
    return OnDragLeave(token);
}

bool GuiWindow::OnScreenDrop(GuiDragToken* token, GuiDragData* data, int32_t x, int32_t y, GuiModifiers flags,
                              int32_t* effect)
{
    for (GuiWindowLayer* layer : std::vector<GuiWindowLayer*>(m_layers))
        if (layer->IsVisible() && layer->OnScreenDrop(token, data, x, y, flags, effect))
            return true;
    GuiPoint point{x, y};
    ScreenToClient(&point);
    return OnDrop(token, data, point.x, point.y, flags, effect);
}

// ---- window operations ----

void GuiWindow::Invalidate(const GuiRect* r)
{
    // A plain window shows its base bitmap unscaled.
    WindowBackend* backend = Backend();
    if (!backend || m_hWindow == 0 || !m_pBaseLayer || !m_pBaseLayer->GetContext())
        return;
    GuiBitmap* bitmap = m_pBaseLayer->GetContext()->GetBitmap();
    GuiRect area{0, 0, bitmap->m_iWidth, bitmap->m_iHeight};
    if (r && !GuiIntersectRect(&area, *r, area))
        return;
    const uint8_t* bits = bitmap->Lock();
    if (!bits)
        return;
    const int32_t stride = bitmap->GetStride();
    backend->Present(m_hWindow,
                     reinterpret_cast<const uint32_t*>(bits + static_cast<size_t>(area.top) * stride) + area.left,
                     stride, area.left, area.top, area.Width(), area.Height());
    bitmap->Unlock();
}

void GuiWindow::QueueRedraw(const GuiRect* r)
{
    GuiRect rect = r ? *r : GuiRect{0, 0, m_iClientWidth, m_iClientHeight};
    if (m_uRedrawMode == kRedrawUnion) {
        if (m_dirtyUnion.Width() <= 0)
            m_dirtyUnion = rect;
        else
            GuiUnionRect(&m_dirtyUnion, m_dirtyUnion, rect);
        return;
    }
    // List mode: a queued rectangle containing r stops the scan and r is
    // appended all the same; the first queued one that r contains is replaced.
    for (GuiRect& queued : m_dirtyList) {
        if (GuiRectContains(queued, rect))
            break;
        if (GuiRectContains(rect, queued)) {
            queued = rect;
            return;
        }
    }
    m_dirtyList.push_back(rect);
}

void GuiWindow::FlushRedraw()
{
    if (m_uRedrawMode == kRedrawUnion) {
        const GuiRect area = m_dirtyUnion;
        m_dirtyUnion = GuiRect{};
        if (area.Width() > 0 && area.Height() > 0)
            Redraw(&area, true);
        return;
    }
    const std::vector<GuiRect> queued = std::move(m_dirtyList);
    m_dirtyList.clear();
    for (const GuiRect& area : queued)
        Redraw(&area, true);
}

void GuiWindow::GetWindowRect(GuiRect* out)
{
    if (!out || m_hWindow == 0 || !Backend())
        return;
    int32_t x = 0, y = 0;
    Backend()->GetWindowOrigin(m_hWindow, &x, &y);
    *out = GuiRect{x, y, x + m_iClientWidth, y + m_iClientHeight};
}

void GuiWindow::GetClientRect(GuiRect* out)
{
    if (!out || m_hWindow == 0)
        return;
    *out = GuiRect{0, 0, m_iClientWidth, m_iClientHeight};
}

bool GuiWindow::Resize(int32_t width, int32_t height, bool)
{
    if (m_hWindow == 0 || !Backend() || !Backend()->ResizeWindow(m_hWindow, width, height))
        return false;
    m_iClientWidth = width;
    m_iClientHeight = height;
    return true;
}

bool GuiWindow::OnCreate()
{
    if (m_pBaseLayer)
        return false;
    m_pBaseLayer = new GuiWindowLayer();
    if (!m_pBaseLayer->Create(0, 0, m_iClientWidth, m_iClientHeight, this)) {
        delete m_pBaseLayer;
        m_pBaseLayer = nullptr;
        return false;
    }
    return true;
}

void GuiWindow::OnDestroy()
{
    while (!m_layers.empty())
        RemoveLayer(m_layers.back(), false);
    if (m_pBaseLayer) {
        m_pBaseLayer->Destroy();
        delete m_pBaseLayer;
        m_pBaseLayer = nullptr;
    }
    DisableDrop();
}

void GuiWindow::Paint(GuiDrawContext* dc, const GuiRect* r)
{
    if (!dc || !r || !m_pBaseLayer || !m_pBaseLayer->GetContext())
        return;
    const int32_t x = std::max(r->left, 0), y = std::max(r->top, 0);
    m_pBaseLayer->GetContext()->CopyTo(dc, x, y, r->right - x, r->bottom - y, x, y);
}

void GuiWindow::PaintTo(GuiDrawContext* dc, const GuiRect* r)
{
    if (!dc || !r || !m_pBaseLayer || !m_pBaseLayer->GetContext())
        return;
    const int32_t x = std::max(r->left, 0), y = std::max(r->top, 0);
    dc->PutBitmap(x, y, r->right - x, r->bottom - y, m_pBaseLayer->GetContext()->GetBitmap(), x, y);
}

// ---- stack ----

bool GuiWindow::AddLayer(GuiWindowLayer* layer, bool redraw)
{
    if (!layer || GetLayerIndex(layer) >= 0)
        return false;
    m_layers.push_back(layer);
    layer->SetWindow(this);
    if (redraw)
        RedrawAll(true);
    return true;
}

bool GuiWindow::RemoveLayer(GuiWindowLayer* layer, bool redraw)
{
    const int32_t index = GetLayerIndex(layer);
    if (index < 0)
        return false;
    layer->OnRemovedFromWindow();
    m_layers.erase(m_layers.begin() + index);
    if (redraw && m_pBaseLayer)
        RedrawAll(true);
    return true;
}

void GuiWindow::RemoveAllLayers(bool redraw)
{
    while (!m_layers.empty())
        RemoveLayer(m_layers.back(), false);
    if (redraw)
        RedrawAll(true);
}

bool GuiWindow::MoveLayer(GuiWindowLayer* layer, int32_t mode, bool redraw)
{
    try {
        const int32_t index = GetLayerIndex(layer);
        if (index < 0)
            throw "Layer is not found.";
        const int32_t top = static_cast<int32_t>(m_layers.size()) - 1;
        switch (mode) {
        case kLayerToTop:
            m_layers.erase(m_layers.begin() + index);
            m_layers.push_back(layer);
            break;
        case kLayerToBottom:
            m_layers.erase(m_layers.begin() + index);
            m_layers.insert(m_layers.begin(), layer);
            break;
        case kLayerUp:
            if (index < top)
                std::swap(m_layers[index], m_layers[index + 1]);
            break;
        case kLayerDown:
            if (index > 0)
                std::swap(m_layers[index], m_layers[index - 1]);
            break;
        default: break;
        }
        if (redraw)
            RedrawAll(true);
        return true;
    } catch (const char* message) {
        GuiTrace("GuiWindow::MoveLayer() - %s", message);
    }
    return false;
}

int32_t GuiWindow::GetLayerIndex(const GuiWindowLayer* layer) const
{
    for (size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i] == layer)
            return static_cast<int32_t>(i);
    return -1;
}

GuiWindowLayer* GuiWindow::GetLayer(int32_t index) const
{
    return index >= 0 && index < GetLayerCount() ? m_layers[index] : nullptr;
}

void GuiWindow::Redraw(const GuiRect* r, bool immediate)
{
    if (!m_pBaseLayer || !m_pBaseLayer->GetContext())
        return;
    if (!immediate) {
        QueueRedraw(r);
        return;
    }
    const GuiRect area = r ? *r : GuiRect{0, 0, m_pBaseLayer->GetWidth(), m_pBaseLayer->GetHeight()};
    const int32_t x0 = std::max(area.left, 0), y0 = std::max(area.top, 0);
    const int32_t w = area.right - x0, h = area.bottom - y0;
    GuiOffscreenContext* base = m_pBaseLayer->GetContext();
    const GuiRect& baseRect = m_pBaseLayer->GetRect();
    // Every pixel is composed on its own, so the area is composed in bands of
    // rows that stay in the cache while the layers are drawn over them: the
    // base bitmap is written once per band instead of once per layer.
    const int32_t bx = x0 - baseRect.left, by = y0 - baseRect.top;
    const int32_t bottom = static_cast<int32_t>(std::min<int64_t>(int64_t{by} + h, m_pBaseLayer->GetHeight()));
    const int32_t bandRows = std::max(1, kComposeBandPixels / std::max(1, std::min(w, m_pBaseLayer->GetWidth())));
    auto visible = [](const GuiWindowLayer* layer) { return layer->IsVisible() && layer->GetContext(); };
    const auto first = std::find_if(m_layers.begin(), m_layers.end(), visible);
    // A window that shows a copy made in blocks of rows takes each band as
    // soon as it is composed, while its rows are still in the cache: the
    // bands then end on block boundaries (window rows), so each block is
    // copied once, from final pixels.
    const int32_t alignment = GetRedrawBandAlignment();
    const int32_t step = alignment > 0 ? (bandRows + alignment - 1) / alignment * alignment : bandRows;
    bool shown = false;
    for (int32_t top = by; top < bottom;) {
        int32_t next = std::min(top + step, bottom);
        if (alignment > 0)
            next = std::min(((top + baseRect.top) / step + 1) * step - baseRect.top, bottom);
        const int32_t rows = next - top;
        auto layer = first;
        // The band as the base bitmap holds it, in window coordinates.
        const GuiRect band{std::max(bx, 0) + baseRect.left, std::max(top, 0) + baseRect.top,
                           std::min(bx + w, m_pBaseLayer->GetWidth()) + baseRect.left, top + rows + baseRect.top};
        PendingComposition pending(base, std::max(bx, 0), std::min(bx + w, m_pBaseLayer->GetWidth()), top, rows,
                                   m_composeRuns);
        if (layer != m_layers.end() && Covers((*layer)->GetRect(), (*layer)->GetContext()->GetBitmap(), band)) {
            // The bottom layer covers the band: it is composed over cleared
            // pixels without clearing them first.
            pending.SetBottom((*layer)->GetContext()->GetBitmap(), baseRect.left - (*layer)->GetRect().left,
                              baseRect.top - (*layer)->GetRect().top);
            ++layer;
        } else {
            base->ClearRect(static_cast<float>(bx), static_cast<float>(top), static_cast<float>(w),
                            static_cast<float>(rows));
        }
        for (; layer != m_layers.end(); ++layer)
            if (visible(*layer))
                ComposeLayer(base, *layer, bx, top, w, rows, x0 - (*layer)->GetRect().left,
                             top + baseRect.top - (*layer)->GetRect().top, pending);
        pending.Apply(std::max(bx, 0), std::min(bx + w, m_pBaseLayer->GetWidth()));
        top = next;
        if (alignment > 0) {
            const bool last = top >= bottom;
            const GuiRect composed{area.left, band.top, area.right, last ? area.bottom : band.bottom};
            m_bRedrawContinues = !last;
            Invalidate(&composed);
            m_bRedrawContinues = false;
            shown = true;
        }
    }
    if (!shown)
        Invalidate(&area);
}

void GuiWindow::RedrawAll(bool immediate)
{
    if (!m_pBaseLayer)
        return;
    const GuiRect all{0, 0, m_pBaseLayer->GetWidth(), m_pBaseLayer->GetHeight()};
    Redraw(&all, immediate);
}

void GuiWindow::SetRedrawMode(uint32_t mode)
{
    if (mode == kRedrawUnion || mode == kRedrawList)
        m_uRedrawMode = mode;
}

bool GuiWindow::ScreenToClient(GuiPoint* point) const
{
    if (!point)
        return false;
    int32_t x = 0, y = 0;
    if (m_hWindow != 0 && Backend() && Backend()->GetWindowOrigin(m_hWindow, &x, &y)) {
        point->x -= x;
        point->y -= y;
    }
    return true;
}

bool GuiWindow::ClientToScreen(GuiPoint* point) const
{
    if (!point)
        return false;
    int32_t x = 0, y = 0;
    if (m_hWindow != 0 && Backend() && Backend()->GetWindowOrigin(m_hWindow, &x, &y)) {
        point->x += x;
        point->y += y;
    }
    return true;
}

void GuiWindow::SetKeyFocus(GuiKeyFocusListener* listener)
{
    if (m_hWindow != 0)
        m_pKeyFocus->SetFocus(listener, m_hWindow);
}

bool GuiWindow::HasKeyFocus(const GuiKeyFocusListener* listener) const
{
    return m_pKeyFocus->HasFocus() && m_pKeyFocus->GetListener() == listener;
}

void GuiWindow::ReleaseKeyFocus(const GuiKeyFocusListener* listener)
{
    if (!listener || m_pKeyFocus->GetListener() == listener)
        m_pKeyFocus->Release();
}

void GuiWindow::EnableDrop()
{
    if (GuiGetDragToken() && m_hWindow != 0)
        m_bDropEnabled = true;
}

void GuiWindow::DisableDrop()
{
    m_bDropEnabled = false;
}

void GuiWindow::RecordMouseEvent(GuiMouse* mouse, int32_t screenX, int32_t screenY, GuiModifiers flags)
{
    if (!mouse)
        return;
    GuiPoint client{screenX, screenY};
    ScreenToClient(&client);
    mouse->RecordEvent(this, GuiPoint{screenX, screenY}, client, flags);
}
