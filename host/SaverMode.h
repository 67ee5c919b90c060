#pragma once

// The job Windows asked the screen saver to do, chosen from the command line.
enum class SaverMode {
    Configure,       // the settings dialog
    Preview,         // drawing inside the control panel's preview window
    FullScreen,      // the screen saver proper, one window per monitor
    Windowed,        // a test run in an ordinary captioned window
    ChangePassword,  // the system's password-change dialog
    NoAction,        // a recognised switch that asks for nothing
};
