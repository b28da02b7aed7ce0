#include "sim/world_file.h"

#include <string>

#include "sim/element_names.h"
#include "sim/json_codec.h"
#include "sim/system_settings.h"
#include "sim/world_builder.h"
#include "sim/world_checker.h"
#include "sim/world_dumper.h"
#include "sim/world_format.h"

namespace zoral::sim {

namespace ax = desktop_calls::ax;
using platform::Json;

void loadWorld(World& world, const Json& file) {
    WorldDescription description;
    try {
        description = parseWorldDescription(file);
        checkWorldDescription(world, description);
    } catch (const json_codec::FormatError& error) {
        throw WorldFileError(error.what());
    }
    // The Dock's side follows from the display that shows the Dock, unless the file says it.
    SystemSettings settings = description.systemSettings;
    for (const DisplayDescription& display : description.displays) {
        if (display.dock && !settings.dockOrientation)
            settings.dockOrientation = display.dock->edge;
    }
    // First, as the one step that can fail: then nothing else has changed.
    try {
        writeSystemSettings(settings);
    } catch (const SystemSettingsError& error) {
        throw WorldFileError(std::string("systemSettings: ") + error.what());
    }
    buildWorld(world, description);
}

void loadWorldFile(World& world, const std::filesystem::path& path) {
    const Json file = readJsonFile(path);
    try {
        loadWorld(world, file);
    } catch (const WorldFileError& error) {
        throw WorldFileError(path.string() + ": " + error.what());
    }
}

Json dumpWorld(World& world) {
    WorldDescription description;
    try {
        description = captureWorld(world);
    } catch (const SystemSettingsError& error) {
        throw WorldFileError(std::string("systemSettings: ") + error.what());
    }
    try {
        return formatWorldDescription(description);
    } catch (const std::runtime_error& error) {
        // A value the file has no notation for (a date among a login item's properties, say).
        throw WorldFileError(error.what());
    }
}

std::string elementName(World& world, ax::Element element) {
    return ElementNames::of(world).nameOf(element);
}

std::optional<ax::Element> elementNamed(World& world, const std::string& name) {
    return ElementNames::of(world).elementNamed(name);
}

ax::Value valueFromJson(World& world, const Json& json) {
    AttributeValue value;
    try {
        value = json_codec::read<AttributeValue>(json, {});
    } catch (const json_codec::FormatError& error) {
        throw WorldFileError(error.what());
    }
    const ElementNames& names = ElementNames::of(world);
    return toValue(value, [&](const ElementReference& reference) {
        const auto element = names.elementFor(reference);
        if (!element)
            throw WorldFileError("no element is named \"" + *reference.name + "\"");
        return *element;
    });
}

Json valueToJson(World& world, const ax::Value& value) {
    ElementNames& names = ElementNames::of(world);
    return json_codec::write(toAttributeValue(value, [&](ax::Element element) {
        if (world.resolve(element) == nullptr)
            return ElementReference{};
        return ElementReference{names.nameOf(element)};
    }));
}

}  // namespace zoral::sim
