/*
 * Changes single coordinates of a transform by reading the whole local vector, editing that copy
 * and writing it back, so the untouched coordinates keep their values. The position setters share
 * one helper; the scale setter takes the same steps itself.
 */
#include "util/TransformExt.h"

namespace Vornhale {

namespace {
// Edit is a callable taking rt::Vec3&. It changes the copy p, and the transform sees nothing until
// SetLocalPosition stores it.
template <class Edit>
void EditLocalPosition(rt::Transform& t, Edit edit) {
    rt::Vec3 p = t.localPosition();
    edit(p);
    t.SetLocalPosition(p);
}
}  // namespace

void TransformExt::SetLocalPositionX(rt::Transform& t, float x) { EditLocalPosition(t, [x](rt::Vec3& p) { p.x = x; }); }
void TransformExt::SetLocalPositionY(rt::Transform& t, float y) { EditLocalPosition(t, [y](rt::Vec3& p) { p.y = y; }); }
void TransformExt::SetLocalPositionZ(rt::Transform& t, float z) { EditLocalPosition(t, [z](rt::Vec3& p) { p.z = z; }); }
void TransformExt::AddLocalPositionX(rt::Transform& t, float d) { EditLocalPosition(t, [d](rt::Vec3& p) { p.x += d; }); }
void TransformExt::AddLocalPositionY(rt::Transform& t, float d) { EditLocalPosition(t, [d](rt::Vec3& p) { p.y += d; }); }
void TransformExt::AddLocalPositionZ(rt::Transform& t, float d) { EditLocalPosition(t, [d](rt::Vec3& p) { p.z += d; }); }

void TransformExt::SetLocalPositionXY(rt::Transform& t, float x, float y) {
    EditLocalPosition(t, [x, y](rt::Vec3& p) {
        p.x = x;
        p.y = y;
    });
}

void TransformExt::SetLocalScaleXY(rt::Transform& t, float x, float y) {
    rt::Vec3 s = t.localScale();
    s.x = x;
    s.y = y;
    t.SetLocalScale(s);
}

}  // namespace Vornhale
