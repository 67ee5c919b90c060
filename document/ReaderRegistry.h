#pragma once
// Polymorphic reads. Where a document may hold one of several classes (a slide, a slide's
// layer, an object constructor), the stream carries the class name and a registry of the
// object's family maps it to a reader factory. Three families exist, rooted at
// DS_ABObj_Constructor, DS_2D_Light and DS_SlideContainer; each registry is filled by static
// initialisers before main and only read afterwards.
//
// Registering a class (in its .cpp, at namespace scope):
//     GW_REGISTER_CONSTRUCTOR(DS_FlowConstructor);     // constructor family
//     GW_REGISTER_LAYER(DS_MatrixCodeLight);           // 2D layer family
//     GW_REGISTER_SLIDE(DS_SlideContainer);            // slide family
// A factory that does more than construct and read derives from the family's factory template,
// overrides Create and registers with GW_REGISTER_READER_FACTORY(FactoryClass, L"Name").
//
// Reading: ReadConstructor(stream), ReadLayer(stream), ReadSlide(stream) return the new object,
// owned by the caller. A name no reader knows ends the load with SAVER_E_MEDIANOTFOUND: sections
// carry no length, so the stream cannot find the next object, and no empty entry may stand in
// for the object.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "document/ClassHeader.h"
#include "document/DocumentError.h"
#include "document/FieldList.h"
#include "document/Item.h"

// Base of the reader factories of the family rooted at Base, holding that family's registry.
template <class Base>
class IOF_Virtual_ReaderII {
public:
    using Root = Base;
    // Ordered by name, compared code unit by code unit (case-sensitive).
    using Registry = std::map<std::wstring, const IOF_Virtual_ReaderII*, std::less<>>;

    virtual ~IOF_Virtual_ReaderII() = default;
    virtual std::unique_ptr<Base> Create(DS_IOF_Virtual& stream, int32_t version) const = 0;

    // Created on first use, which happens during static initialisation.
    static Registry& Entries() {
        static Registry registry;
        return registry;
    }

    // A later registration under the same name replaces the earlier one.
    static void Register(const std::wstring& name, const IOF_Virtual_ReaderII* factory) {
        Entries()[name] = factory;
    }

    static const IOF_Virtual_ReaderII* Find(std::wstring_view name) {
        const auto& entries = Entries();
        const auto found = entries.find(name);
        return found == entries.end() ? nullptr : found->second;
    }
};

// The plain factory: a default-constructed T filled by its reader with the stored version.
template <class T, class Base>
class IOF_Virtual_ReaderT_II : public IOF_Virtual_ReaderII<Base> {
public:
    std::unique_ptr<Base> Create(DS_IOF_Virtual& stream, int32_t version) const override {
        auto object = std::make_unique<T>();
        gw::ReadBody(*object, stream, version);
        return object;
    }
};

// The constructor family keeps its own names.
using IOF_Virtual_Reader = IOF_Virtual_ReaderII<DS_ABObj_Constructor>;
template <class T>
using IOF_Virtual_ReaderT = IOF_Virtual_ReaderT_II<T, DS_ABObj_Constructor>;

namespace gw {

// One flag per factory class: however many translation units register a factory, its
// registry entry is made once, by the first registration that runs.
template <class Factory>
inline bool kFactoryRegistered = false;

template <class Factory>
const Factory& FactoryInstance() {
    static const Factory instance;
    return instance;
}

template <class Factory>
bool RegisterReaderFactory(const std::wstring& name) {
    if (!kFactoryRegistered<Factory>) {
        IOF_Virtual_ReaderII<typename Factory::Root>::Register(name, &FactoryInstance<Factory>());
        kFactoryRegistered<Factory> = true;
    }
    return true;
}

// Class header, then the family's factory for the name.
template <class Base>
std::unique_ptr<Base> ReadPolymorphic(DS_IOF_Virtual& stream) {
    const ClassHeader header = ReadClassHeader(stream);
    const auto* factory = IOF_Virtual_ReaderII<Base>::Find(header.name);
    if (!factory) ThrowDocumentUnreadable();
    std::unique_ptr<Base> object = factory->Create(stream, header.version);
    if (!object) ThrowDocumentUnreadable();
    return object;
}

// A section at a fixed position: the name is read and ignored, the version goes to the reader.
template <class T>
std::unique_ptr<T> ReadFixedSection(DS_IOF_Virtual& stream) {
    auto object = std::make_unique<T>();
    ReadSection(*object, stream);
    return object;
}

}  // namespace gw

// The three polymorphic reads. Templates only so that they are compiled where the family's
// root class is complete (the callers'); call them without template arguments.
template <class Root = DS_SlideContainer>
std::unique_ptr<Root> ReadSlide(DS_IOF_Virtual& stream) {
    return gw::ReadPolymorphic<Root>(stream);
}

template <class Root = DS_2D_Light>
std::unique_ptr<Root> ReadLayer(DS_IOF_Virtual& stream) {
    return gw::ReadPolymorphic<Root>(stream);
}

template <class Root = DS_ABObj_Constructor>
std::unique_ptr<Root> ReadConstructor(DS_IOF_Virtual& stream) {
    return gw::ReadPolymorphic<Root>(stream);
}

#define GW_READER_JOIN2(a, b) a##b
#define GW_READER_JOIN(a, b) GW_READER_JOIN2(a, b)

// Registers Factory (a class deriving from IOF_Virtual_ReaderII<Root>) under name.
#define GW_REGISTER_READER_FACTORY(Factory, name)                                                   \
    [[maybe_unused]] static const bool GW_READER_JOIN(gwReaderRegistration_, __LINE__) = \
        ::gw::RegisterReaderFactory<Factory>(name)

#define GW_REGISTER_CONSTRUCTOR(T) \
    GW_REGISTER_READER_FACTORY(IOF_Virtual_ReaderT<T>, T::kClassName)
#define GW_REGISTER_LAYER(T)                                                                      \
    [[maybe_unused]] static const bool GW_READER_JOIN(gwReaderRegistration_, __LINE__) = \
        ::gw::RegisterReaderFactory<IOF_Virtual_ReaderT_II<T, DS_2D_Light>>(T::kClassName)
#define GW_REGISTER_SLIDE(T)                                                                      \
    [[maybe_unused]] static const bool GW_READER_JOIN(gwReaderRegistration_, __LINE__) = \
        ::gw::RegisterReaderFactory<IOF_Virtual_ReaderT_II<T, DS_SlideContainer>>(T::kClassName)
