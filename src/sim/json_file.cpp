#include "sim/json_file.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/regular_file.h"

namespace zoral::sim {

using platform::Json;

Json readJsonFile(const std::filesystem::path& path, std::size_t maxSize) {
    const auto fault = [&](const std::string& what) {
        return WorldFileError(path.string() + ": " + what);
    };
    // Only a regular file is read, without waiting on a pipe or reading a device for ever, and a
    // file over the limit not at all.
    auto read = platform::readRegularFile(path, maxSize);
    if (const auto* failure = std::get_if<platform::FileReadFailure>(&read)) {
        using Kind = platform::FileReadFailure::Kind;
        switch (failure->kind) {
            case Kind::missing:
                throw fault("no such file");
            case Kind::notRegular:
                throw fault("is " + failure->reason + ", not a file");
            case Kind::tooLarge:
                throw fault("is " + failure->reason);
            case Kind::unreadable:
                break;
        }
        throw fault("cannot be read: " + failure->reason);
    }
    const auto& bytes = std::get<std::vector<std::uint8_t>>(read);
    auto decoded = platform::decodeJson(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
        platform::RepeatedKeys::refused);
    if (!decoded.ok())
        throw fault(decoded.error());
    return std::move(decoded).value();
}

}  // namespace zoral::sim
