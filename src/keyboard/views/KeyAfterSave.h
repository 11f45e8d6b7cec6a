#pragma once

#include <QObject>

#include <functional>

// The step the keyboard left panels run once the keyboard has acknowledged
// a key assignment: the key picture learns the key's new name and the
// accessory-key selection is cleared.
//
// `then` is queued on `context`'s thread (the GUI thread) and runs after
// this step; nothing runs once `context` is gone. The key is the one of the
// default layout table whose legend is the clicked key's (keyOriginalValue),
// F24 when no legend matches. By the category of keyEndValue: the default
// category removes the key's name, the disabled category names it
// "disable", any other names it by the chosen entry when there is one. The
// key picture is asked to redraw (refreshKeyPicture).
namespace KeyAfterSave {
void afterKeySave(QObject *context, std::function<void()> then = {});
}
