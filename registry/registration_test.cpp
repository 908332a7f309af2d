// Registering component files and single components through the entry point.
#include <gtest/gtest.h>

#include <algorithm>

#include "registry.h"
#include "registry_test_support.h"
#include "win/kernel.h"

namespace cinreg::test_support {
namespace {

class Registration : public RegistryWorld {};

std::int32_t VersionTwo(std::uint16_t, std::int16_t selector, std::uintptr_t, void*) {
  return selector == kCinVersion ? 2 : 0;
}
std::int32_t VersionNine(std::uint16_t, std::int16_t selector, std::uintptr_t, void*) {
  return selector == kCinVersion ? 9 : 0;
}
// The highest version of all, but it cannot be opened to be asked.
std::int32_t UnopenableVersionHundred(std::uint16_t, std::int16_t selector, std::uintptr_t, void*) {
  return selector == kCinOpen ? -50 : selector == kCinVersion ? 100 : 0;
}

ComponentId RegisterDirectly(const char* type, const char* subtype, ComponentEntryProc entry, std::uint16_t flags = 0) {
  ComponentDescriptor descriptor{};
  descriptor.type = Code(type);
  descriptor.subtype = Code(subtype);
  descriptor.manufacturer = Code("test");
  descriptor.entry = entry;
  CinRegisterArgs args{&descriptor, flags, nullptr, nullptr};
  return static_cast<ComponentId>(RegistryWorld::Call(kCMgrRegisterComponent, &args));
}

TEST_F(Registration, AFileRegistersWhatItDeclaresOnce) {
  const std::string alpha = Place("Alpha.CVC", "c/app");
  const std::uint32_t before = static_cast<std::uint32_t>(Call(kCMgrGetChangeCount));
  EXPECT_EQ(RegisterFile(alpha), 0);
  EXPECT_EQ(static_cast<std::uint32_t>(Call(kCMgrGetChangeCount)), before + 3);
  EXPECT_EQ(Matching(nullptr).size(), 3u);
  ComponentDescriptor all{};
  CinPatternArgs count{&all};
  EXPECT_EQ(Call(kCMgrCountMatching, &count), 3);
  // In sorted order (the last character of a code is its high byte), not the
  // file's order.
  std::vector<std::string> subtypes;
  for (const ComponentId id : Matching(nullptr)) subtypes.push_back(SubtypeOf(id));
  EXPECT_EQ(subtypes, (std::vector<std::string>{"file", "soft", "cbar"}));

  // The same file again, under any letter case, is known already.
  EXPECT_EQ(RegisterFile(alpha), -1);
  std::string upper = alpha;
  std::transform(upper.end() - 9, upper.end(), upper.end() - 9, ::toupper);
  EXPECT_EQ(RegisterFile(upper), -1);
  EXPECT_EQ(Matching(nullptr).size(), 3u);
  // Not kept loaded: it is loaded again at its first open.
  EXPECT_EQ(EventsOf(alpha), nullptr);

  // The description carries the id in its flagsMask field.
  const ComponentId play = Find("play", "cbar");
  ComponentDescriptor description{};
  CinDescriptionArgs describe{play, &description};
  ASSERT_EQ(Call(kCMgrGetDescription, &describe), 0);
  EXPECT_EQ(description.flagsMask, play);
  EXPECT_EQ(description.flags, 1u);
  describe.description = nullptr;
  EXPECT_EQ(Call(kCMgrGetDescription, &describe), 0);
}

TEST_F(Registration, AFileMadeWithTheDeclarationMacroServesItsComponents) {
  ASSERT_EQ(RegisterFile(Place("Declared.CVC", "c/app")), 0);
  ASSERT_EQ(Matching("test").size(), 2u);
  const ComponentInstance instance = Open(Find("test", "dec2"));
  ASSERT_NE(instance, 0u);
  CinInstanceArgs args{instance};
  EXPECT_EQ(Entry(kCinImageCodec, 0, &args), 7);
  EXPECT_EQ(Call(kCMgrGetVersion, &args), 0x00020001);
  EXPECT_EQ(Close(instance), 0);
}

TEST_F(Registration, FilesThatDeclareNothingUsableRegisterNothing) {
  WriteHost("c/app/Junk.CVC", "not a shared object at all");
  struct Case {
    const char* file;
    std::int32_t result;
    bool keptInTable;  // a second registration answers -1
  } cases[] = {
      {"Junk.CVC", -1, false},           // not loadable
      {"NoExport.CVC", 0, false},        // no identification export
      {"WrongAnswer.CVC", 0, false},     // not "thng"
      {"VersionNewer.CVC", 0, false},    // a record format from the future
      {"CountBeyond.CVC", 0, false},     // more descriptors than its block holds
      {"IdentifyThrows.CVC", 0, false},  // the export throws
      {"ForeignRecord.CVC", 0, false},   // a record the registry cannot size
      {"Empty.CVC", 0, true},            // a valid record with no component
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = std::string(c.file) == "Junk.CVC" ? Host("c/app/Junk.CVC") : Place(c.file, "c/app");
    EXPECT_EQ(RegisterFile(path), c.result);
    EXPECT_TRUE(Matching(nullptr).empty());
    EXPECT_EQ(EventsOf(path), nullptr);  // unloaded again
    EXPECT_EQ(RegisterFile(path), c.keptInTable ? -1 : c.result);
  }
  EXPECT_EQ(RegisterFile(Host("c/app/Missing.CVC")), -1);
  EXPECT_EQ(RegisterFile(Place("OldName.CVC", "c/app")), 0);  // the older export name still counts
  EXPECT_NE(Find("dhlr", "old_"), 0u);
}

TEST_F(Registration, OfTwoVideoHardwareComponentsTheNewerVersionStays) {
  // In either order, the one with the lower version goes.
  EXPECT_EQ(RegisterFile(Place("VideoOld.CVC", "c/app")), 0);
  EXPECT_EQ(RegisterFile(Place("VideoNew.CVC", "c/app")), 0);
  ASSERT_EQ(Matching("vhdw").size(), 1u);
  CinInstanceArgs version{Open(Find("vhdw", "soft"))};
  EXPECT_EQ(Call(kCMgrGetVersion, &version), 5);
  Close(version.instance);
  TheRegistry().TerminateAll();

  EXPECT_EQ(RegisterFile(Place("VideoNew.CVC", "c/app")), 0);
  EXPECT_EQ(RegisterFile(Place("VideoOld.CVC", "c/app")), 0);
  ASSERT_EQ(Matching("vhdw").size(), 1u);
  version.instance = Open(Find("vhdw", "soft"));
  EXPECT_EQ(Call(kCMgrGetVersion, &version), 5);
  Close(version.instance);
  TheRegistry().TerminateAll();

  // Registered directly: the loser's id is 0; on a tie the newer one stays.
  const ComponentId nine = RegisterDirectly("vhdw", "twin", &VersionNine);
  EXPECT_EQ(RegisterDirectly("vhdw", "twin", &VersionTwo), 0u);
  EXPECT_EQ(Matching("vhdw", "twin"), std::vector<ComponentId>{nine});
  const ComponentId tie = RegisterDirectly("vhdw", "twin", &VersionNine);
  EXPECT_NE(tie, 0u);
  EXPECT_EQ(Matching("vhdw", "twin"), std::vector<ComponentId>{tie});
  // A component that cannot be opened loses to any that can.
  EXPECT_EQ(RegisterDirectly("vhdw", "twin", &UnopenableVersionHundred), 0u);
  EXPECT_EQ(Matching("vhdw", "twin"), std::vector<ComponentId>{tie});
  // Other types keep every copy.
  RegisterDirectly("dhlr", "twin", &VersionNine);
  RegisterDirectly("dhlr", "twin", &VersionTwo);
  EXPECT_EQ(Matching("dhlr", "twin").size(), 2u);
}

TEST_F(Registration, HidingUnregisteringAndMakingDefault) {
  ASSERT_EQ(RegisterFile(Place("Beta.CVC", "c/app")), 0);
  const ComponentId rle = Find("dcmp", "rle_");
  const ComponentId bad = Find("dcmp", "bad_");
  ASSERT_NE(rle, 0u);

  auto changes = [] { return static_cast<std::uint32_t>(Call(kCMgrGetChangeCount)); };
  const std::uint32_t before = changes();
  CinHideArgs hide{rle, bad};
  EXPECT_EQ(Call(kCMgrHideComponent, &hide), static_cast<std::int32_t>(rle));
  EXPECT_EQ(changes(), before + 1);
  EXPECT_EQ(Find("dcmp", "rle_"), 0u);  // hidden from searches
  CinComponentRef ref{rle};
  EXPECT_EQ(Call(kCMgrUnhideComponent, &ref), kCinBadComponent);  // its usual id no longer resolves
  ref.component = rle + 0x01000000;
  hide.component = ref.component;
  EXPECT_EQ(Call(kCMgrHideComponent, &hide), 0);  // already hidden
  EXPECT_EQ(changes(), before + 1);               // hiding what is hidden changes nothing
  EXPECT_EQ(Call(kCMgrUnhideComponent, &ref), 0);
  EXPECT_EQ(changes(), before + 2);
  EXPECT_EQ(Call(kCMgrUnhideComponent, &ref), kCinBadComponent);
  ref.component = rle;
  EXPECT_EQ(Call(kCMgrUnhideComponent, &ref), kCinNotHidden);
  hide = CinHideArgs{rle, 0x12345};
  EXPECT_EQ(Call(kCMgrHideComponent, &hide), kCinBadComponent);  // the witness must resolve

  // Reference values.
  CinRefValueArgs value{rle, 0xCAFE};
  Call(kCMgrSetRefValue, &value);
  EXPECT_EQ(Call(kCMgrGetRefValue, &ref), 0xCAFE);

  // Make default: in front of its kind.
  CinMakeDefaultArgs makeDefault{Find("dcmp", "thrw"), kCinDefaultAnySubtype};
  EXPECT_EQ(Call(kCMgrMakeDefault, &makeDefault), 0);
  EXPECT_EQ(SubtypeOf(Matching("dcmp").front()), "thrw");

  // Unregistering: refused while open; the id is stale afterwards.
  const ComponentInstance open = Open(rle);
  ASSERT_NE(open, 0u);
  EXPECT_EQ(Call(kCMgrUnregisterComponent, &ref), kCinStillOpen);
  Close(open);
  EXPECT_EQ(Call(kCMgrUnregisterComponent, &ref), 0);
  EXPECT_EQ(changes(), before + 3);
  EXPECT_EQ(Call(kCMgrUnregisterComponent, &ref), kCinBadComponent);
  EXPECT_EQ(Call(kCMgrGetRefValue, &ref), 0);
  EXPECT_EQ(Open(rle), 0u);
}

TEST_F(Registration, AComponentIsNamedByItsIdOrAnyOfItsInstances) {
  ASSERT_EQ(RegisterFile(Place("Alpha.CVC", "c/app")), 0);
  const ComponentId file = Find("dhlr", "file");
  const ComponentInstance instance = Open(file);
  ASSERT_NE(instance, 0u);
  EXPECT_NE(instance, file);
  EXPECT_EQ(SubtypeOf(instance), "file");
  CinComponentRef ref{instance};
  EXPECT_EQ(Call(kCMgrGetOpenCount, &ref), 1);
  const ComponentInstance second = Open(instance);  // opening through an instance
  EXPECT_EQ(Call(kCMgrGetOpenCount, &ref), 2);
  Close(second);
  Close(instance);
  ref.component = file;
  EXPECT_EQ(Call(kCMgrGetOpenCount, &ref), 0);
  ref.component = instance;  // closed: names nothing
  EXPECT_EQ(Call(kCMgrGetOpenCount, &ref), 0);
}

}  // namespace
}  // namespace cinreg::test_support
