#include "ui/toolkit/appearance.h"

#include "desktop/system_appearance.h"

namespace zoral::ui {

AppearanceName systemAppearanceName() {
    return desktop::currentSystemAppearance() == desktop::SystemAppearance::dark
               ? AppearanceName::darkAqua
               : AppearanceName::aqua;
}

AppearanceName effectiveAppearance(std::optional<AppearanceName> fixed) {
    return fixed.value_or(systemAppearanceName());
}

bool isDark(AppearanceName appearance) {
    return appearance != AppearanceName::aqua;
}

desktop_calls::RGBColor materialFill(Material material, AppearanceName appearance) {
    const bool dark = isDark(appearance);
    switch (material) {
        case Material::light:
            return dark ? desktop_calls::RGBColor{0.30, 0.30, 0.32, 0.70}
                        : desktop_calls::RGBColor{0.96, 0.96, 0.97, 0.70};
        // Inside the program's own windows, over their background: opaque.
        case Material::titlebar:
            return dark ? desktop_calls::RGBColor{0.235, 0.235, 0.243, 1}
                        : desktop_calls::RGBColor{0.949, 0.949, 0.953, 1};
        case Material::sidebar:
            return dark ? desktop_calls::RGBColor{0.157, 0.157, 0.165, 1}
                        : desktop_calls::RGBColor{0.894, 0.894, 0.902, 1};
        case Material::ultraDark:
            return {0.08, 0.08, 0.09, 0.90};
        case Material::hudWindow:
            return dark ? desktop_calls::RGBColor{0.12, 0.12, 0.13, 0.72}
                        : desktop_calls::RGBColor{0.20, 0.20, 0.22, 0.72};
        case Material::contentBackground:
            return dark ? desktop_calls::RGBColor{0.16, 0.16, 0.17, 0.92}
                        : desktop_calls::RGBColor{0.99, 0.99, 0.99, 0.92};
    }
    return {0, 0, 0, 0};
}

}  // namespace zoral::ui
