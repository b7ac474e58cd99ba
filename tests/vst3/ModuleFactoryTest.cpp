// Both bundles as a VST3 host finds them: the Linux bundle layout, exactly
// three exports, the factory and class records, the class ID taken over from
// the wrapped VST 2.4 plug-in, instance creation and the module entry count.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "BridgeSandbox.h"
#include "VST3Wrapper/BridgeFactory.h"
#include "VST3Wrapper/BuildConstants.h"
#include "VST3Wrapper/ClassId.h"
#include "VST3Wrapper/Utf8ToUtf16.h"

using namespace Steinberg;

namespace halvo::test {
namespace {

// One bundle under test. The product is the class name and the source of the class ID's name
// bytes, the unique ID gives its middle four bytes, and subCategories is the exact text the class
// record must carry.
struct BundleCase {
    const char* product;
    const char* uniqueId;
    const char* subCategories;
};

// Each entry runs every TEST_P below once, and the instantiation at the end names each run after
// the product.
const BundleCase kBundles[] = {
    {"Halvo", "ZWDS", "Instrument|Synth"},
    {"HalvoFX", "ZWDE", "Fx"},
};

// The published VST 2.4-to-VST3 rule, byte by byte: "VST", the unique ID
// most significant byte first, nine bytes of the lower-cased name, zero-padded.
std::array<uint8_t, 16> ExpectedClassId(const char* uniqueId, const std::string& name)
{
    // Bytes 0-2 are the prefix, bytes 3-6 come from the ID and bytes 7-15 from the name, so the
    // two loops together write every byte after the prefix.
    std::array<uint8_t, 16> bytes {'V', 'S', 'T'};
    // The characters are copied in the order given, so uniqueId[0] lands in byte 3; uniqueId must
    // have at least four characters.
    for (int i = 0; i < 4; ++i)
        bytes[3 + i] = static_cast<uint8_t>(uniqueId[i]);
    // For "Halvo", bytes 7-11 get the five lower-cased letters and bytes 12-15 get 0. For
    // "ABCDEFGHIJK", only the first nine letters are used.
    for (size_t i = 0; i < 9; ++i)
        bytes[7 + i] = i < name.size() ? static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(name[i]))) : 0;
    return bytes;
}

// Runs nm on the library and collects the names of its defined dynamic symbols. If the pipe cannot
// be opened, the set is empty, so the exact-set check fails instead of crashing.
std::set<std::string> DefinedDynamicSymbols(const std::string& library)
{
    std::set<std::string> names;
    std::string command = "nm -D --defined-only '" + library + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char address[64], type[8], name[400];
        // A line that does not split into three fields is skipped. The name is the third field.
        if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3)
            names.insert(name);
    }
    pclose(pipe);
    return names;
}

class ModuleFactoryTest : public ::testing::TestWithParam<BundleCase> {};

TEST_P(ModuleFactoryTest, BundleExportsExactlyTheThreeEntries)
{
    std::string library = Vst3BundleLibrary(HALVO_BUILD_DIR, GetParam().product);
    ASSERT_TRUE(fs::is_regular_file(library)) << library;
    // Exact set equality, so an extra exported symbol fails just as a missing one does.
    EXPECT_EQ(DefinedDynamicSymbols(library), (std::set<std::string> {"GetPluginFactory", "ModuleEntry", "ModuleExit"}));
}

TEST_P(ModuleFactoryTest, FactoryAndClassRecords)
{
    const BundleCase& bundle = GetParam();
    BridgeSandbox sandbox;  // no library: the factory lists the class all the same
    auto host = LoadBundle(bundle.product);
    ASSERT_TRUE(host);

    PFactoryInfo factoryInfo {};
    ASSERT_EQ(host->factory()->getFactoryInfo(&factoryInfo), kResultOk);
    EXPECT_STREQ(factoryInfo.vendor, "PELM");
    // rfind with start position 0 only matches at index 0, so this is a prefix test for the URL.
    EXPECT_EQ(std::string(factoryInfo.url).rfind("https://", 0), 0u) << factoryInfo.url;
    EXPECT_STREQ(factoryInfo.email, "");
    EXPECT_EQ(factoryInfo.flags, 16);
    ASSERT_EQ(host->factory()->countClasses(), 1);

    auto factory2 = host->factory2();
    ASSERT_TRUE(factory2);
    PClassInfo2 info;
    // Filling the record with 0x5A first lets the loops below find any byte past the text that
    // getClassInfo2 left unwritten.
    std::memset(static_cast<void*>(&info), 0x5A, sizeof info);
    ASSERT_EQ(factory2->getClassInfo2(0, &info), kResultOk);
    // For Halvo/ZWDS, this is the prefix, the four ID characters, "halvo" and four zero bytes.
    auto expectedId = ExpectedClassId(bundle.uniqueId, bundle.product);
    EXPECT_EQ(std::memcmp(info.cid, expectedId.data(), 16), 0);
    EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_STREQ(info.name, bundle.product);
    EXPECT_EQ(info.classFlags, 0u);
    EXPECT_STREQ(info.subCategories, bundle.subCategories);
    EXPECT_STREQ(info.vendor, "");
    EXPECT_STREQ(info.version, "1.0.0.0");
    EXPECT_STREQ(info.sdkVersion, "VST 3.7.2");
    // Fields are zero-filled past their text.
    for (size_t i = std::strlen(info.name); i < sizeof info.name; ++i)
        ASSERT_EQ(info.name[i], 0) << i;
    for (size_t i = std::strlen(info.subCategories); i < sizeof info.subCategories; ++i)
        ASSERT_EQ(info.subCategories[i], 0) << i;

    PClassInfo info1 {};
    ASSERT_EQ(host->factory()->getClassInfo(0, &info1), kResultOk);
    EXPECT_EQ(std::memcmp(info1.cid, expectedId.data(), 16), 0);
    EXPECT_STREQ(info1.name, bundle.product);
    // Only class index 0 exists, so index 1 must be rejected.
    EXPECT_EQ(host->factory()->getClassInfo(1, &info1), kInvalidArgument);

    auto factory3 = host->factory3();
    ASSERT_TRUE(factory3);
    PClassInfoW wide {};
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &wide), kResultOk);
    EXPECT_EQ(std::memcmp(wide.cid, expectedId.data(), 16), 0);
    // The wide name is read up to its first zero and must equal the product name converted from
    // UTF-8.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide.name)),
              pelm::vst3wrapper::Utf8ToUtf16(bundle.product));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide.version)), u"1.0.0.0");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide.sdkVersion)), u"VST 3.7.2");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide.vendor)), u"");
    EXPECT_STREQ(wide.subCategories, bundle.subCategories);
    EXPECT_STREQ(wide.category, "Audio Module Class");
}

TEST_P(ModuleFactoryTest, CreatesInstancesOnlyForItsClassAndKnownInterfaces)
{
    BridgeSandbox sandbox;
    sandbox.place(GetParam().product, HALVO_PROBE_PATH);
    auto host = LoadBundle(GetParam().product);
    ASSERT_TRUE(host);
    PClassInfo info {};
    ASSERT_EQ(host->factory()->getClassInfo(0, &info), kResultOk);

    // object starts non-null, so each check after a refused call proves createInstance wrote
    // nullptr.
    void* object = &info;
    TUID otherClass = {};
    EXPECT_EQ(host->factory()->createInstance(otherClass, Vst::IComponent::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
    object = &info;
    // The right class asked for an interface the component does not hand out is refused too.
    EXPECT_EQ(host->factory()->createInstance(info.cid, IPluginFactory::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);

    // Each of the three interface IDs creates a new object. That object is then queried for the
    // other interfaces and released once.
    for (const FUID* iid : {&Vst::IComponent::iid, &Vst::IAudioProcessor::iid, &Vst::IEditController::iid}) {
        TUID interfaceId;
        // createInstance takes the raw 16-byte TUID, not the FUID object.
        iid->toTUID(interfaceId);
        FUnknown* created = nullptr;
        ASSERT_EQ(host->factory()->createInstance(info.cid, interfaceId, reinterpret_cast<void**>(&created)),
                  kResultOk);
        ASSERT_NE(created, nullptr);
        // One object: every interface of the single component reaches the others.
        FUnknownPtr<Vst::IComponent> component(created);
        FUnknownPtr<Vst::IEditController> controller(created);
        FUnknownPtr<Vst::IProcessContextRequirements> requirements(created);
        EXPECT_TRUE(component && controller && requirements);
        // The FUnknownPtr holders release their own references at scope end; this call drops the
        // one createInstance returned.
        created->release();
    }
}

// The lambda gives each run the product name as its suffix, e.g.
// .../FactoryAndClassRecords/HalvoFX.
INSTANTIATE_TEST_SUITE_P(Bundles, ModuleFactoryTest, ::testing::ValuesIn(kBundles),
                         [](const auto& info) { return std::string(info.param.product); });

TEST(ModuleFactory, ClassIdTextFollowsTheRuleForAnyNameLength)
{
    // Each text is 32 hex digits in the three parts of the rule: 6 for the prefix, 8 for the ID
    // and 18 for the nine name bytes. An empty name gives all-zero name bytes.
    struct Case {
        const char* id;
        const char* name;
        const char* text;
    } cases[] = {
        {"ZWDS", "Halvo", "565354" "5A574453" "68616C766F00000000"},
        {"ZWDE", "", "565354" "5A574445" "000000000000000000"},
        {"ZWDS", "ABCDEFGHIJK", "565354" "5A574453" "616263646566676869"},  // cut after nine bytes
    };
    for (const Case& c : cases) {
        // FourCharId gets a zero-terminated copy of the four characters.
        int32_t id = pelm::vst3wrapper::FourCharId({c.id[0], c.id[1], c.id[2], c.id[3], 0});
        EXPECT_EQ(pelm::vst3wrapper::ClassIdText(id, c.name), c.text) << c.name;
        TUID bytes;
        // The byte form is checked against the separate rule in ExpectedClassId, not only against
        // the text.
        pelm::vst3wrapper::BridgeClassId(id, c.name).toTUID(bytes);
        auto expected = ExpectedClassId(c.id, c.name);
        EXPECT_EQ(std::memcmp(bytes, expected.data(), 16), 0) << c.name;
    }
}

TEST(ModuleFactory, EntryCountAndFactoryReferences)
{
    BridgeSandbox sandbox;
    std::string library = Vst3BundleLibrary(HALVO_BUILD_DIR, "Halvo");
    // RTLD_LOCAL keeps the bundle's symbols out of the global namespace, so the entries are
    // fetched with dlsym.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
    auto exit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
    ASSERT_TRUE(entry && exit && getFactory);

    EXPECT_FALSE(exit());  // no entry open: nothing to undo
    // Two entries are open, so the first exit below closes only one of them.
    ASSERT_TRUE(entry(handle));
    ASSERT_TRUE(entry(handle));
    IPluginFactory* first = getFactory();
    IPluginFactory* second = getFactory();
    // Both calls took a reference to the same object, and each must be released.
    ASSERT_EQ(first, second);  // one factory, handed out twice
    first->release();
    // Closes one of the two entries; the factory is still expected to answer afterwards.
    EXPECT_TRUE(exit());
    // Still usable between the exits, and after the host gave back every reference.
    EXPECT_EQ(second->countClasses(), 1);
    second->release();
    second->release();  // one release too many must not destroy it
    // After the extra release, getFactory still hands out a working factory.
    EXPECT_EQ(getFactory()->countClasses(), 1);
    getFactory()->release();
    // The second exit closes the last entry, so a third exit has nothing left to close.
    EXPECT_TRUE(exit());
    EXPECT_FALSE(exit());
    // A new use of the module starts cleanly.
    ASSERT_TRUE(entry(handle));
    PClassInfo info {};
    IPluginFactory* again = getFactory();
    EXPECT_EQ(again->getClassInfo(0, &info), kResultOk);
    again->release();
    EXPECT_TRUE(exit());
    // The handle is closed only after the final exit.
    dlclose(handle);
}

}  // namespace
}  // namespace halvo::test
