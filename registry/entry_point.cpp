// The registry's entry point: interface code 0 reaches the registry's own
// functions by selector, every other code is a call on an instance.
#include <array>

#include "registry.h"

namespace cinreg {

namespace {

using Handler = std::int32_t (*)(Registry&, void*);

// A null record stays null, which each handler checks before touching a field.
template <typename Args>
Args* Record(void* args) {
  return static_cast<Args*>(args);
}

// Fills selectors 0, 1, 8 and 28, answering 0.
std::int32_t Nothing(Registry&, void*) { return 0; }

// Each registry function with its record; a missing record is answered as a
// component or instance that does not resolve.
constexpr std::array<Handler, kCMgrSelectorCount> kHandlers = {
    Nothing,  // 0
    Nothing,  // 1
    [](Registry& r, void* a) {
      auto* args = Record<CinHideArgs>(a);
      // A missing record is treated like an id that does not resolve.
      return args != nullptr ? r.Hide(args->component, args->witness) : kCinBadComponent;
    },
    [](Registry& r, void* a) {
      auto* args = Record<CinInstanceArgs>(a);
      return args != nullptr ? r.Close(args->instance) : kCinBadComponent;
    },
    [](Registry& r, void* a) {
      auto* args = Record<CinLibraryArgs>(a);
      // With no record the answer is -1, not kCinBadComponent.
      return args != nullptr ? r.ReleaseLibrary(args->library) : -1;
    },
    [](Registry&, void* a) {
      auto* args = Record<CinCanDoArgs>(a);
      // The caller's record goes on unchanged, null included, as an image codec call of kCinCanDo.
      return CallInstance(kCinImageCodec, kCinCanDo, args);
    },
    [](Registry& r, void* a) {
      auto* args = Record<CinComponentRef>(a);
      return args != nullptr ? r.OpenCount(args->component) : 0;
    },
    [](Registry& r, void* a) {
      auto* args = Record<CinPatternArgs>(a);
      return args != nullptr ? r.CountMatching(args->pattern) : 0;
    },
    Nothing,  // 8
    [](Registry& r, void* a) {
      auto* args = Record<CinFindNextArgs>(a);
      // Cast so the id's full 32 bits come back as the result.
      return args != nullptr ? static_cast<std::int32_t>(r.FindNext(args->after, args->pattern)) : 0;
    },
    [](Registry& r, void* a) {
      auto* args = Record<CinLibraryArgs>(a);
      return args != nullptr ? r.LibraryModule(args->library) : 0;
    },
    [](Registry& r, void* a) {
      auto* args = Record<CinDescriptionArgs>(a);
      return args != nullptr ? r.Describe(args->component, args->description) : kCinBadComponent;
    },
    [](Registry& r, void* a) {
      auto* args = Record<CinInstanceArgs>(a);
      return args != nullptr ? r.TakeInstanceError(args->instance) : kCinBadComponent;
    },
    [](Registry& r, void* a) {
      auto* args = Record<CinStorageArgs>(a);
      // The storage value is written into the caller's record, since out values go back in record
      // fields, never in the result.
      return args != nullptr ? r.InstanceStorage(args->instance, &args->storage) : kCinBadComponent;
    },
    [](Registry& r, void*) { return static_cast<std::int32_t>(r.ChangeCount()); },
    [](Registry& r, void* a) {
      auto* args = Record<CinComponentRef>(a);
      return args != nullptr ? r.RefValue(args->component) : 0;
    },
    [](Registry&, void* a) {
      CinComponentArgs args{};
      // The version call wants a CinComponentArgs with instance and self both set, so one is built
      // from the caller's instance.
      if (a != nullptr) args.instance = args.self = Record<CinInstanceArgs>(a)->instance;
      // With no caller record the component receives null, not an empty record.
      return CallInstance(kCinImageCodec, kCinVersion, a != nullptr ? &args : nullptr);
    },
    [](Registry& r, void* a) {
      auto* args = Record<CinComponentRef>(a);
      return args != nullptr ? static_cast<std::int32_t>(r.Open(args->component)) : 0;
    },
    [](Registry& r, void* a) {
      auto* args = Record<CinComponentRef>(a);
      return args != nullptr ? r.LoadLibraryOf(args->component) : kCinBadComponent;
    },
    [](Registry& r, void* a) {
      auto* args = Record<CinOpenMatchingArgs>(a);
      return args != nullptr ? static_cast<std::int32_t>(r.OpenFirstMatching(args->type, args->subtype)) : 0;
    },
    [](Registry& r, void* a) {
      auto* args = Record<CinRegisterArgs>(a);
      // Both the record and its descriptor must be there; either missing answers 0, which is no
      // component id.
      if (args == nullptr || args->descriptor == nullptr) return 0;
      return static_cast<std::int32_t>(
          r.RegisterComponent(*args->descriptor, args->flags, args->receiveCoreEntry, args->receiveRegistryEntry));
    },
    [](Registry& r, void* a) {
      auto* args = Record<CinRegisterFileArgs>(a);
      return args != nullptr ? r.RegisterFile(args->path, args->flags) : -1;
    },
    [](Registry& r, void* a) {
      auto* args = Record<CinInstanceErrorArgs>(a);
      return args != nullptr ? r.SetInstanceError(args->instance, args->error) : 0;
    },
    [](Registry& r, void* a) {
      auto* args = Record<CinStorageArgs>(a);
      return args != nullptr ? r.SetInstanceStorage(args->instance, args->storage) : kCinBadComponent;
    },
    [](Registry& r, void* a) {
      auto* args = Record<CinRefValueArgs>(a);
      return args != nullptr ? r.SetRefValue(args->component, args->value) : 0;
    },
    [](Registry& r, void* a) {
      auto* args = Record<CinMakeDefaultArgs>(a);
      return args != nullptr ? r.MakeDefault(args->component, args->flags) : kCinBadComponent;
    },
    [](Registry& r, void* a) {
      auto* args = Record<CinComponentRef>(a);
      return args != nullptr ? r.Unhide(args->component) : kCinBadComponent;
    },
    [](Registry& r, void* a) {
      auto* args = Record<CinComponentRef>(a);
      return args != nullptr ? r.Unregister(args->component) : kCinBadComponent;
    },
    Nothing,  // 28
};

}  // namespace

std::int32_t RegistryEntry(std::uint16_t interfaceCode, std::int16_t selector, void* args) {
  // Only interface code 0 reaches the table; any other code is an instance call with the record as
  // given.
  if (interfaceCode != kCinRegistry) return CallInstance(interfaceCode, selector, args);
  // Read unsigned, a negative selector becomes large: -1 is 65535, so the one comparison below
  // refuses both negative selectors and those past the table.
  const auto index = static_cast<std::uint16_t>(selector);
  if (index >= kHandlers.size()) return CIN_BAD_SELECTOR;
  return kHandlers[index](TheRegistry(), args);
}

// Exported by its C name so the other modules can find it with GetProcAddress; it adds nothing to
// RegistryEntry.
extern "C" std::int32_t _EntryPoint(std::uint16_t interfaceCode, std::int16_t selector, void* args) {
  return RegistryEntry(interfaceCode, selector, args);
}

}  // namespace cinreg
