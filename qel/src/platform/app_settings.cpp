// The shell's start-up decisions, kept apart from the Win32 calls that feed them.
#include "platform/app_settings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "qel/theme.h"

static bool equals(const char* value, const char* expected)
{
    // A null value never matches, so an unset variable falls through to the other choices.
    return value && strcmp(value, expected) == 0;
}

void qel_app_settings_defaults(qel_app_config* config)
{
    if (!config->title) config->title = "QEL";
    if (config->width < 1) config->width = 1080;
    if (config->height < 1) config->height = 720;
    if (config->min_width < 1) config->min_width = 360;
    if (config->min_height < 1) config->min_height = 280;
}

uint32_t qel_app_settings_theme(uint32_t configured, bool follow_system, int32_t system_dark, const char* env_theme)
{
    uint32_t mode = configured;
    // Later steps override earlier ones. For example, configured light with system dark 1 and
    // QEL_THEME "light" ends light.
    if (follow_system && system_dark >= 0) mode = system_dark ? QEL_THEME_DARK : QEL_THEME_LIGHT;
    if (equals(env_theme, "dark")) mode = QEL_THEME_DARK;
    if (equals(env_theme, "light")) mode = QEL_THEME_LIGHT;
    return mode;
}

uint32_t qel_app_settings_accent(uint32_t configured, const char* env_accent)
{
    // Tries every accent index up to and including QEL_ACCENT_ROSE; the first matching name wins.
    for (uint32_t i = 0; i <= QEL_ACCENT_ROSE; i++) {
        if (equals(env_accent, qel_theme_accent_name(i))) return i;
    }
    return configured;
}

float qel_app_settings_scale(const char* env_scale, uint32_t dpi)
{
    if (env_scale) {
        // Text that is not a number reads as 0 and fails the range, so the dpi applies. For
        // example, a dpi of 144 gives 1.5.
        double wanted = atof(env_scale);
        if (wanted > 0.25 && wanted < 8.0) return (float)wanted;
    }
    return dpi ? (float)dpi / 96.0f : 1.0f;
}

int32_t qel_app_settings_fit(int32_t wanted, int32_t frame, int32_t room)
{
    // For example, wanted 1080, frame 16 and room 1000 give 984. A room no larger than the frame
    // gives 1.
    return std::max(1, std::min(wanted, room - frame));
}

int32_t qel_app_settings_least(int32_t least, int32_t frame, int32_t room)
{
    // For example, least 280, frame 40 and room 300 give 300, not 320.
    return std::min(least + frame, room);
}

int32_t qel_app_settings_place(int32_t start, int32_t size, int32_t low, int32_t high)
{
    // For example, start 1900, size 400, low 0 and high 1920 give 1520. When size is larger than
    // high minus low, the result is low.
    return std::max(low, std::min(start, high - size));
}

const char* qel_app_settings_screenshot_path(const char* env_screenshot)
{
    return env_screenshot && *env_screenshot ? env_screenshot : nullptr;
}

int32_t qel_app_settings_screenshot_frames(const char* env_frames)
{
    // Text that is not a number gives 0.
    return env_frames ? atoi(env_frames) : 90;
}

bool qel_app_settings_try_opengl(uint32_t renderer, const char* env_renderer)
{
    return renderer != QEL_RENDERER_SOFTWARE && !equals(env_renderer, "software");
}

bool qel_app_settings_keep_opengl(uint32_t renderer, bool gl_is_software, const char* backend,
                                  const char* env_renderer)
{
    // Any other backend name, or a null one, keeps even a software OpenGL driver.
    bool desktop = equals(backend, "x11") || equals(backend, "win32");
    return !(gl_is_software && renderer == QEL_RENDERER_AUTO && desktop && !equals(env_renderer, "opengl"));
}
