#pragma once
// The tiled nine-slice mesh: the four corners keep their size, the edges and the centre repeat
// the middle part of the image instead of stretching it. A last partial tile ends at its region's
// edge and shows only its part of the image. Fit mode snaps the size to a whole number of tiles.
//
// Borders are fractions of the image (left, bottom) and (right, top); dimensions are pixels.
// The regions are filled from vertex 0 in a fixed order: the four corners (bottom-left,
// bottom-right, top-left, top-right), the bottom and top edges, the left and right edges, then
// the centre. A tile count that is not a finite number above 0 gives no tiles, so a middle part
// of zero (or negative) size never divides its way into a huge or undefined count.
#include <vector>

#include "runtime/kernel/Math.h"
#include "runtime/render/SpriteCollection.h"

class GlimSpriteGeomGen {
public:
    // The mesh's numbers, derived once and shared by the operations below.
    struct TileLayout {
        float fx = 0, fy = 0;     // middle tiles per axis, as a fraction (whole in fit mode)
        int cx = 0, cy = 0;       // whole middle tiles per axis (0 when fx / fy is not above 0)
        float W = 0, H = 0;       // total size in local units
        float L = 0, R = 0, B = 0, T = 0;  // borders in local units
        float qw = 0, qh = 0;     // quad size of the definition in local units
    };
    static TileLayout Layout(const rt::SpriteDefinition& def, rt::Vec2 dimensions, rt::Vec2 borderBottomLeft,
                             rt::Vec2 borderTopRight, bool fit);
    // ceil(f) for a finite f above 0, else 0.
    static int TileCount(float f);

    static void GetTileSlicedSpriteGeomDesc(int& numVertices, int& numIndices, const rt::SpriteDefinition& def,
                                            rt::Vec2 dimensions, rt::Vec2 borderBottomLeft, rt::Vec2 borderTopRight);
    // Fills positions and uvs from vertex `offset` (the arrays are grown when short) and the
    // collider bounds.
    static void SetTileSlicedSpriteGeom(std::vector<rt::Vec3>& pos, std::vector<rt::Vec2>& uv, int offset,
                                        rt::Vec3& boundsCenter, rt::Vec3& boundsExtents,
                                        const rt::SpriteDefinition& def, rt::Vec3 scale, rt::Vec2 dimensions,
                                        rt::Vec2 borderBottomLeft, rt::Vec2 borderTopRight, int anchor,
                                        float colliderOffsetZ, float colliderExtentZ, bool fit);
    // One region's tiles; returns the next free vertex.
    static int FillTileSlicedSpriteRect(int next, std::vector<rt::Vec3>& pos, rt::Vec2 p0, rt::Vec2 p1, float tilesX,
                                        float tilesY, rt::Vec3 scale, std::vector<rt::Vec2>& uv, rt::Vec2 t0,
                                        rt::Vec2 t1, bool turned);
    static void SetTileSlicedSpriteIndices(std::vector<int>& indices, int offset, int firstVertex,
                                           const rt::SpriteDefinition& def, rt::Vec2 dimensions,
                                           rt::Vec2 borderBottomLeft, rt::Vec2 borderTopRight);
    static void DrawTileSlicedSpriteUv(int vertex, std::vector<rt::Vec2>& uv, rt::Vec2 t0, rt::Vec2 t1,
                                       rt::Vec2 remaining, bool turned);

    // The plain nine-slice (16 vertices, 4 rows of 4 from the bottom; 54 indices, 48 when only
    // the border is drawn) with the same sizes, anchor and bounds as the tiled mesh.
    static void SetSlicedSpriteGeom(std::vector<rt::Vec3>& pos, std::vector<rt::Vec2>& uv, std::vector<int>& indices,
                                    rt::Vec3& boundsCenter, rt::Vec3& boundsExtents, const rt::SpriteDefinition& def,
                                    rt::Vec3 scale, rt::Vec2 dimensions, rt::Vec2 borderBottomLeft,
                                    rt::Vec2 borderTopRight, int anchor, bool borderOnly, float colliderOffsetZ,
                                    float colliderExtentZ);

    // Local-unit offset of the mesh's bottom-left corner for an anchor (0..8) and a size.
    static rt::Vec2 AnchorOffset(int anchor, float W, float H);
};
