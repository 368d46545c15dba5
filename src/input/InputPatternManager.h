#pragma once
// InputPatternManager: recognises finger paths over a hidden 3 x 3 grid of the camera's view
// (cells 1, 2, 3 along the bottom, 4, 5, 6 in the middle, 7, 8, 9 at the top; a cell counts
// only within (half width + half height) / 10 of its centre) and calls the action registered
// for the path's digits when the finger lifts in a cell.
#include <functional>
#include <map>
#include <string>

#include "runtime/kernel/Math.h"
#include "runtime/render/Camera.h"
#include "util/SingletonComponent.h"

class InputPatternManager : public SingletonComponent<InputPatternManager> {
    RT_COMPONENT(InputPatternManager, SingletonComponent<InputPatternManager>, "InputPatternManager")
public:
    using Action = std::function<void()>;
    struct Registered {
        int token = 0;
        Action action;
    };

    rt::Ref<rt::Camera> viewCamera;
    int patternIndex = -1;
    std::string pattern;
    std::map<std::string, Registered> map;

    // Returns a token for UnRegisterPattern (0 when refused: no action, empty or taken pattern).
    static int RegisterPattern(const std::string& pattern, Action action);
    // Removes the pattern when it is registered with exactly that token.
    static void UnRegisterPattern(const std::string& pattern, int token);
    // The cell (1..9) of a screen position, or -1 between cells.
    int CellOf(rt::Vec3 screen) const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Down(rt::Vec3 p);
    void Drag(rt::Vec3 p);
    void Up(rt::Vec3 p);
    int downId_ = 0, dragId_ = 0, upId_ = 0;
    static inline int lastToken_ = 0;
};
