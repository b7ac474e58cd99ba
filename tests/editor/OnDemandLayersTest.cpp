// The pages the editor lays over its panel on demand: wanted flags set from
// anywhere, carried out by the next tick, stacked in a fixed order, and kept
// or forgotten across a closed window.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "EditorRig.h"

namespace halvo::test {
namespace {

using OnDemand = pelm::synth::SynthEditorBase::OnDemandLayer;

// A page that counts its ticks; one whose creation is refused fails.
class CountingPage : public EditorLayer {
public:
    explicit CountingPage(bool refuse) : m_refuse(refuse) {}
    bool OnCreate() override { return !m_refuse; }
    void RefreshControls(int32_t) override { ++ticks; }
    int32_t ticks = 0;

private:
    bool m_refuse;
};

class PagesEditor : public RigEditor {
public:
    using RigEditor::RigEditor;
    std::map<OnDemand, bool> refuse;
    int32_t made = 0;

protected:
    std::unique_ptr<EditorLayer> MakeOnDemandLayer(OnDemand which) override
    {
        if (which == OnDemand::About)
            return RigEditor::MakeOnDemandLayer(which);
        ++made;
        return std::make_unique<CountingPage>(refuse[which]);
    }
};

pelm::synth::EditorPort* MakePagesEditor(HalvoPlugin* plugin) { return new PagesEditor(plugin); }
AEffect* PagesEditorEntry(audioMasterCallback host)
{
    return pelm::synth::halvo::CreateHalvoPluginWithEditor(host, &MakePagesEditor);
}

class OnDemandLayers : public EditorRig {
protected:
    void Open()
    {
        host = OpenHost(&PagesEditorEntry);
        editor = dynamic_cast<PagesEditor*>(Plugin(*host)->getEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
        Tick();
    }
    void Tick() { host->Dispatch(effEditIdle); }
    // Position of the page in the window's stack, -1 when absent.
    int32_t StackIndex(OnDemand which) const
    {
        EditorLayer* page = editor->GetOnDemandLayer(which);
        for (int32_t i = 0; page && i < editor->GetLayerCount(); ++i)
            if (editor->GetLayer(i) == page)
                return i;
        return -1;
    }
    int32_t ProgramInfoIndex() const
    {
        for (int32_t i = 0; i < editor->GetLayerCount(); ++i)
            if (editor->GetLayer(i) == editor->GetProgramInfoLayer())
                return i;
        return -1;
    }

    std::unique_ptr<MiniHost> host;
    PagesEditor* editor = nullptr;
};

TEST_F(OnDemandLayers, PagesAppearOnTheNextTickStackedInTheirFixedOrderAndGoWhenNoLongerWanted)
{
    Open();
    // Asked for from another thread, in the reverse of their stacking order.
    std::thread([&] {
        editor->SetProgramInfoWanted(true);
        for (OnDemand which : {OnDemand::Global, OnDemand::About})
            editor->SetLayerWanted(which, true);
    }).join();
    EXPECT_EQ(editor->GetOnDemandLayer(OnDemand::Global), nullptr) << "nothing happens before the tick";
    Tick();
    // The program information pop-up is served after these pages, so it lies above them.
    ASSERT_NE(editor->GetProgramInfoLayer(), nullptr);
    EXPECT_GT(ProgramInfoIndex(), StackIndex(OnDemand::Global));
    EXPECT_EQ(StackIndex(OnDemand::Global), StackIndex(OnDemand::About) + 1);
    EXPECT_TRUE(editor->GetOnDemandLayer(OnDemand::Global)->IsVisible());

    // A page that stays wanted is ticked with the others.
    Tick();
    Tick();
    auto* global = static_cast<CountingPage*>(editor->GetOnDemandLayer(OnDemand::Global));
    EXPECT_GE(global->ticks, 2);

    editor->SetGlobalWanted(false);
    EXPECT_NE(editor->GetGlobalLayer(), nullptr);
    Tick();
    EXPECT_EQ(editor->GetGlobalLayer(), nullptr);
    EXPECT_GT(ProgramInfoIndex(), StackIndex(OnDemand::About));
    host->Dispatch(effEditClose);
}

TEST_F(OnDemandLayers, AClosedWindowTakesEveryPageAndOnlyTheGlobalPageComesBackWithIt)
{
    Open();
    for (OnDemand which : {OnDemand::About, OnDemand::Global})
        editor->SetLayerWanted(which, true);
    editor->SetProgramInfoWanted(true);
    Tick();
    host->Dispatch(effEditClose);
    for (OnDemand which : {OnDemand::About, OnDemand::Global})
        EXPECT_EQ(editor->GetOnDemandLayer(which), nullptr) << static_cast<int>(which);
    EXPECT_EQ(editor->GetProgramInfoLayer(), nullptr);
    EXPECT_TRUE(editor->IsGlobalWanted());
    EXPECT_FALSE(editor->IsProgramInfoWanted());
    EXPECT_FALSE(editor->IsAboutWanted());

    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
    Tick();
    EXPECT_NE(editor->GetGlobalLayer(), nullptr);
    EXPECT_EQ(editor->GetProgramInfoLayer(), nullptr);
    EXPECT_EQ(editor->GetAboutLayer(), nullptr);
    host->Dispatch(effEditClose);
}

TEST_F(OnDemandLayers, APageThatCannotBeMadeIsDroppedAndNotRetriedUntilWantedAgain)
{
    Open();
    editor->refuse[OnDemand::Global] = true;
    editor->SetGlobalWanted(true);
    Tick();
    EXPECT_EQ(editor->GetGlobalLayer(), nullptr);
    EXPECT_FALSE(editor->IsGlobalWanted());
    const int32_t made = editor->made;
    Tick();
    EXPECT_EQ(editor->made, made);
    const int32_t layers = editor->GetLayerCount();

    editor->refuse[OnDemand::Global] = false;
    editor->SetGlobalWanted(true);
    Tick();
    EXPECT_NE(editor->GetGlobalLayer(), nullptr);
    EXPECT_EQ(editor->GetLayerCount(), layers + 1) << "the refused page left nothing in the window";
    host->Dispatch(effEditClose);
}

}  // namespace
}  // namespace halvo::test
