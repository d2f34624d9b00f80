// SPDX-License-Identifier: MIT
// huge-hints-client: one plain X window whose WM_NORMAL_HINTS ask for more than any screen
// holds, as a hostile or broken client states them: "--minimum W H" (a least size) or
// "--steps W H" (resize increments above a base of 0), with "--class NAME" as its WM_CLASS and
// "--at X Y" as its requested place. It stays until it is killed or the server goes away.
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    std::int32_t minimumWidth = 0, minimumHeight = 0, stepWidth = 0, stepHeight = 0, x = 100, y = 100;
    std::string className = "HugeHints";
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--minimum" && i + 2 < argc) {
            minimumWidth = std::atoi(argv[++i]);
            minimumHeight = std::atoi(argv[++i]);
        } else if (flag == "--steps" && i + 2 < argc) {
            stepWidth = std::atoi(argv[++i]);
            stepHeight = std::atoi(argv[++i]);
        } else if (flag == "--at" && i + 2 < argc) {
            x = std::atoi(argv[++i]);
            y = std::atoi(argv[++i]);
        } else if (flag == "--class") {
            className = argv[++i];
        }
    }
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;

    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

    xcb_size_hints_t hints{};
    xcb_icccm_size_hints_set_position(&hints, 1, x, y);
    if (minimumWidth > 0) xcb_icccm_size_hints_set_min_size(&hints, minimumWidth, minimumHeight);
    if (stepWidth > 0) {
        xcb_icccm_size_hints_set_base_size(&hints, 0, 0);
        xcb_icccm_size_hints_set_resize_inc(&hints, stepWidth, stepHeight);
    }
    xcb_icccm_set_wm_normal_hints(c, window, &hints);
    // WM_CLASS: instance and class, each ended by a NUL.
    const std::string wmClass = className + '\0' + className + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(className.size()), className.data());
    xcb_map_window(c, window);
    xcb_flush(c);

    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) std::free(event);
    xcb_disconnect(c);
    return 0;
}
