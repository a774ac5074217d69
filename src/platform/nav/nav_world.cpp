#include "platform/nav/nav_world.h"

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include "platform/base/log.h"
#include "platform/engine/worker_thread.h"

namespace sky {

namespace {

static_assert(sizeof(glm::vec3) == 3 * sizeof(float), "vertices are handed to Recast as float triples");

constexpr unsigned short kWalkableFlag = 1;  // Detour's default filter rejects polygons without flags
constexpr int kQueryNodes = 2048;
constexpr int kMaxStraightCorners = 64;
// Obstacle-avoidance settings of the crowd, by index.
constexpr unsigned char kFullAvoidance = 0;
constexpr unsigned char kFarAvoidance = 1;

const float* ptr(const glm::vec3& v) { return &v.x; }
glm::vec3 vec(const float* p) { return {p[0], p[1], p[2]}; }

float horizontal_distance(glm::vec3 a, glm::vec3 b) {
  return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// Keeps the first error Recast reports, so a failed build names its cause.
class BuildContext : public rcContext {
public:
  BuildContext() : rcContext(true) {}
  std::string first_error;

protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR && first_error.empty()) first_error.assign(msg, static_cast<size_t>(len));
  }
};

struct RecastFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
  void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};
template <class T>
using Owned = std::unique_ptr<T, RecastFree>;

// The size of a tile packed by dtCreateNavMeshData with these counts: the
// header and each array after it, every part padded to four bytes.
size_t packed_tile_size(const dtMeshHeader& h) {
  const int counts[] = {h.vertCount, h.polyCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                        h.detailTriCount, h.bvNodeCount, h.offMeshConCount};
  for (int c : counts)
    if (c < 0 || c > (1 << 24)) return 0;
  auto part = [](size_t bytes) { return (bytes + 3) & ~size_t(3); };
  return part(sizeof(dtMeshHeader)) + part(sizeof(float) * 3 * size_t(h.vertCount)) +
         part(sizeof(dtPoly) * size_t(h.polyCount)) + part(sizeof(dtLink) * size_t(h.maxLinkCount)) +
         part(sizeof(dtPolyDetail) * size_t(h.detailMeshCount)) + part(sizeof(float) * 3 * size_t(h.detailVertCount)) +
         part(4 * size_t(h.detailTriCount)) + part(sizeof(dtBVNode) * size_t(h.bvNodeCount)) +
         part(sizeof(dtOffMeshConnection) * size_t(h.offMeshConCount));
}

// Coordinates of a sane level, in metres. Past this, differences of
// coordinates overflow to infinity and distances come out as NaN, which
// Detour's sorted lists (the crowd's wall segments) cannot place.
constexpr float kMaxCoordinate = 1e6f;

bool sane3(const float* v) {
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(v[i]) <= kMaxCoordinate)) return false;  // NaN fails too
  return true;
}

// Detour indexes a tile's arrays with the numbers stored in it, unchecked:
// polygon vertices, neighbours, detail triangles, tree leaves and escapes.
// A bake that reads back whole (its checksum matches) can still hold wrong
// numbers, so each is checked against the counts in the header before the
// tile is added. `data` is packed as dtCreateNavMeshData packs it, and its
// size has been checked against the header. Empty when sound.
std::string tile_problem(const unsigned char* data) {
  const auto& h = *reinterpret_cast<const dtMeshHeader*>(data);
  auto part = [](size_t bytes) { return (bytes + 3) & ~size_t(3); };
  size_t at = part(sizeof(dtMeshHeader));
  const auto* verts = reinterpret_cast<const float*>(data + at);
  at += part(sizeof(float) * 3 * size_t(h.vertCount));
  const auto* polys = reinterpret_cast<const dtPoly*>(data + at);
  at += part(sizeof(dtPoly) * size_t(h.polyCount));
  at += part(sizeof(dtLink) * size_t(h.maxLinkCount));
  const auto* details = reinterpret_cast<const dtPolyDetail*>(data + at);
  at += part(sizeof(dtPolyDetail) * size_t(h.detailMeshCount));
  const auto* detail_verts = reinterpret_cast<const float*>(data + at);
  at += part(sizeof(float) * 3 * size_t(h.detailVertCount));
  const unsigned char* tris = data + at;
  at += part(4 * size_t(h.detailTriCount));
  const auto* nodes = reinterpret_cast<const dtBVNode*>(data + at);

  if (!sane3(h.bmin) || !sane3(h.bmax) || !(h.bmin[0] <= h.bmax[0] && h.bmin[1] <= h.bmax[1] && h.bmin[2] <= h.bmax[2]))
    return "its bounds are not a box";
  if (!std::isfinite(h.bvQuantFactor) || h.bvQuantFactor <= 0 || !std::isfinite(h.walkableHeight) ||
      !std::isfinite(h.walkableRadius) || !std::isfinite(h.walkableClimb))
    return "its settings are not finite";
  if (h.polyCount < 1 || h.vertCount < 3 || h.vertCount > 0xFFFF) return "it has too few or too many polygons or vertices";
  if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount) return "it has off-mesh links, which the game never bakes";
  // Adding a tile threads its links into a free list: there must be one at least.
  if (h.maxLinkCount < 1) return "it has no room for links";
  if (h.detailMeshCount != h.polyCount) return "its detail meshes do not match its polygons";
  for (int i = 0; i < h.vertCount; ++i)
    if (!sane3(verts + 3 * i)) return "a vertex is not finite or lies too far out";
  for (int i = 0; i < h.detailVertCount; ++i)
    if (!sane3(detail_verts + 3 * i)) return "a detail vertex is not finite or lies too far out";
  for (int p = 0; p < h.polyCount; ++p) {
    const dtPoly& poly = polys[p];
    const std::string which = "polygon " + std::to_string(p);
    if (poly.getType() != DT_POLYTYPE_GROUND) return which + " is not ground";
    if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON) return which + " has " + std::to_string(poly.vertCount) + " vertices";
    for (int v = 0; v < poly.vertCount; ++v) {
      if (poly.verts[v] >= h.vertCount) return which + " names vertex " + std::to_string(poly.verts[v]) + " of " + std::to_string(h.vertCount);
      const unsigned short n = poly.neis[v];
      if ((n & DT_EXT_LINK) ? (n & 0xFF) > 7 : n > h.polyCount) return which + " has a neighbour that is not a polygon";
    }
    const dtPolyDetail& d = details[p];
    if (uint64_t{d.vertBase} + d.vertCount > uint64_t(h.detailVertCount) || uint64_t{d.triBase} + d.triCount > uint64_t(h.detailTriCount))
      return which + " has detail triangles outside the tile";
    // A height on a polygon falls back to the nearest detail edge, and a
    // point beside it to the nearest edge on its boundary: there must be
    // a triangle, and an edge marked as boundary among them.
    if (d.triCount == 0) return which + " has no detail triangles";
    bool boundary = false;
    for (unsigned t = 0; t < d.triCount; ++t) {
      const unsigned char* tri = tris + 4 * (size_t(d.triBase) + t);
      for (int k = 0; k < 3; ++k)
        if (tri[k] >= poly.vertCount + d.vertCount) return which + " has a detail triangle naming a vertex it does not have";
      for (int edge = 0; edge < 3; ++edge) boundary = boundary || ((tri[3] >> (2 * edge)) & DT_DETAIL_EDGE_BOUNDARY) != 0;
    }
    if (!boundary) return which + " has no detail edge on its boundary";
  }
  // Walks from polygon to polygon (rays, paths) assume what Recast builds:
  // convex polygons, and a neighbour across an edge that has the same edge
  // back. A forged neighbour elsewhere sent a ray back and forth for ever.
  for (int p = 0; p < h.polyCount; ++p) {
    const dtPoly& poly = polys[p];
    const std::string which = "polygon " + std::to_string(p);
    float turn = 0;
    for (int v = 0; v < poly.vertCount; ++v) {
      const float* a = verts + 3 * poly.verts[v];
      const float* b = verts + 3 * poly.verts[(v + 1) % poly.vertCount];
      const float* c = verts + 3 * poly.verts[(v + 2) % poly.vertCount];
      const float cross = (b[0] - a[0]) * (c[2] - b[2]) - (b[2] - a[2]) * (c[0] - b[0]);
      if (cross * turn < 0) return which + " is not convex";
      if (cross != 0) turn = cross;
    }
    for (int v = 0; v < poly.vertCount; ++v) {
      const unsigned short n = poly.neis[v];
      if (n == 0 || (n & DT_EXT_LINK)) continue;
      const dtPoly& other = polys[n - 1];
      const unsigned short a = poly.verts[v], b = poly.verts[(v + 1) % poly.vertCount];
      bool back = false;
      for (int k = 0; k < other.vertCount && !back; ++k)
        back = other.neis[k] == p + 1 && other.verts[k] == b && other.verts[(k + 1) % other.vertCount] == a;
      if (!back) return which + " has a neighbour that does not share its edge";
    }
  }
  // The tree is walked from the first node: leaves name polygons, inner nodes skip forward inside the tree.
  for (int n = 0; n < h.bvNodeCount; ++n) {
    const int i = nodes[n].i;
    if (i >= 0 ? i >= h.polyCount : (i == INT_MIN || -i > h.bvNodeCount - n)) return "its search tree leaves the tile";
  }
  return {};
}

}  // namespace

struct NavWorld::Detour {
  Owned<dtNavMesh> mesh;
  Owned<dtNavMeshQuery> query;
  Owned<dtCrowd> crowd;
  dtQueryFilter filter;
  // Every pursuer projects the same player position each frame: the last
  // nearest-polygon answer is kept for the point it was asked for.
  struct Nearest {
    bool known = false;
    float asked[3] = {0, 0, 0};
    dtPolyRef ref = 0;
    float point[3] = {0, 0, 0};
    dtStatus status = 0;
  };
  mutable Nearest nearest;
  float half_extents[3];  // the box searched round a point for the mesh

  dtStatus find_nearest(const float* point, dtPolyRef* ref, float* out) const {
    if (!nearest.known || std::memcmp(nearest.asked, point, sizeof nearest.asked) != 0) {
      nearest.known = true;
      std::memcpy(nearest.asked, point, sizeof nearest.asked);
      nearest.ref = 0;
      nearest.status = query->findNearestPoly(point, half_extents, &filter, &nearest.ref, nearest.point);
    }
    *ref = nearest.ref;
    dtVcopy(out, nearest.point);
    return nearest.status;
  }
};

struct NavWorld::Slot {
  int crowd_index = -1;  // -1: no mesh or crowd full; the agent stands
  NavAgentParams params;
  glm::vec3 position{0.0f};  // kept for agents outside the crowd
  bool has_destination = false;
  glm::vec3 destination{0.0f};  // latest wish, on the mesh
  glm::vec3 planned{0.0f};      // what the crowd's path currently leads to
  float since_request = 0.0f;   // seconds since the last full path search
  float applied_max_speed = -1.0f;
  mutable float remaining = kNoDistance;  // the measure, or only a length it cannot be below
  mutable bool remaining_fresh = false;   // `remaining` belongs to the corridor as it is now
  mutable bool remaining_exact = false;   // ... and is the measure itself
  mutable glm::vec3 tolerance_for{std::numeric_limits<float>::quiet_NaN()};  // path end it was measured at
  mutable float end_tolerance = 0.0f;
  bool resting = false;  // sits this crowd step out (far from the focus)
  // The corridor's end as clamped into its last polygon, for the floor of
  // the way left: the end moves only when the pursued target does.
  mutable dtPolyRef end_poly = 0;
  mutable float end_at[3] = {0, 0, 0};
  mutable float end_clamped[3] = {0, 0, 0};
  mutable dtStatus end_status = 0;
};

NavWorld::NavWorld() = default;
NavWorld::~NavWorld() { finish_step(); }

// ---------------------------------------------------------------- building

bool NavWorld::build(const std::vector<glm::vec3>& vertices, const std::vector<uint32_t>& indices,
                     const NavBuildSettings& settings) {
  finish_step();
  clear_mesh();
  settings_ = settings;
  auto fail = [](const std::string& why) {
    debug_log("Navmesh build failed: " + why);
    return false;
  };
  if (vertices.empty() || indices.size() < 3) return fail("no geometry");
  if (indices.size() % 3 != 0) return fail("index count is not a multiple of 3");
  for (uint32_t i : indices)
    if (i >= vertices.size()) return fail("index " + std::to_string(i) + " out of range");
  // An infinite or NaN coordinate makes the grid size meaningless and Recast
  // write outside its heightfield.
  for (const glm::vec3& v : vertices)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      return fail("a vertex is not a finite number");
  if (settings.cell_size <= 0.0f || settings.cell_height <= 0.0f) return fail("cell size must be positive");

  const float* verts = ptr(vertices[0]);
  const int nverts = static_cast<int>(vertices.size());
  // uint32_t and int may alias; every index was checked against the vertex count.
  const int* tris = reinterpret_cast<const int*>(indices.data());
  const int ntris = static_cast<int>(indices.size() / 3);

  rcConfig cfg{};
  cfg.cs = settings.cell_size;
  cfg.ch = settings.cell_height;
  cfg.walkableSlopeAngle = settings.agent_max_slope;
  cfg.walkableHeight = static_cast<int>(std::ceil(settings.agent_height / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(settings.agent_max_climb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(settings.agent_radius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(settings.edge_max_length / cfg.cs);
  cfg.maxSimplificationError = settings.edge_max_error;
  cfg.minRegionArea = static_cast<int>(settings.region_min_size * settings.region_min_size);
  cfg.mergeRegionArea = static_cast<int>(settings.region_merge_size * settings.region_merge_size);
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = settings.detail_sample_distance < 0.9f ? 0.0f : cfg.cs * settings.detail_sample_distance;
  cfg.detailSampleMaxError = cfg.ch * settings.detail_sample_max_error;
  rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // One tile covers the level; 8192 cells a side is 1.6 km at the default cell size.
  if (cfg.width > 8192 || cfg.height > 8192 || cfg.width < 0 || cfg.height < 0)
    return fail("area too large (" + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) + " cells)");

  BuildContext ctx;
  auto recast_fail = [&](const char* step) {
    return fail(ctx.first_error.empty() ? std::string(step) : ctx.first_error);
  };

  Owned<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return recast_fail("heightfield");
  std::vector<unsigned char> areas(static_cast<size_t>(ntris), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris, ntris, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nverts, tris, areas.data(), ntris, *solid, cfg.walkableClimb))
    return recast_fail("rasterize");
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return recast_fail("compact heightfield");
  solid.reset();
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return recast_fail("erode");
  if (!rcBuildDistanceField(&ctx, *chf)) return recast_fail("distance field");
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return recast_fail("regions");

  Owned<rcContourSet> contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
    return recast_fail("contours");
  if (contours->nconts == 0) return fail("no walkable area");

  Owned<rcPolyMesh> poly(rcAllocPolyMesh());
  if (!poly || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly)) return recast_fail("polygon mesh");
  Owned<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
  if (!detail ||
      !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
    return recast_fail("detail mesh");
  if (poly->npolys == 0) return fail("no walkable area");
  if (poly->nverts >= 0xffff) return fail("too many vertices for one tile");

  for (int i = 0; i < poly->npolys; ++i) {
    poly->flags[i] = poly->areas[i] != RC_NULL_AREA ? kWalkableFlag : 0;
  }

  dtNavMeshCreateParams params{};
  params.verts = poly->verts;
  params.vertCount = poly->nverts;
  params.polys = poly->polys;
  params.polyAreas = poly->areas;
  params.polyFlags = poly->flags;
  params.polyCount = poly->npolys;
  params.nvp = poly->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  params.walkableHeight = settings.agent_height;
  params.walkableRadius = settings.agent_radius;
  params.walkableClimb = settings.agent_max_climb;
  rcVcopy(params.bmin, poly->bmin);
  rcVcopy(params.bmax, poly->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;

  unsigned char* data = nullptr;
  int data_size = 0;
  if (!dtCreateNavMeshData(&params, &data, &data_size)) return fail("could not pack the navmesh");

  return adopt(data, data_size, settings);
}

bool NavWorld::load(const std::vector<uint8_t>& tile, const NavBuildSettings& settings, std::string* why) {
  finish_step();
  clear_mesh();
  settings_ = settings;
  // Detour reads the tile in place and trusts its header's counts: a tile
  // whose size does not match them is refused before anything points into it.
  auto refuse = [why](const std::string& problem) {
    if (why) *why = problem;
    return false;
  };
  if (tile.size() < sizeof(dtMeshHeader) || tile.size() > size_t(INT_MAX)) return refuse("it is not a Detour tile");
  dtMeshHeader header;
  std::memcpy(&header, tile.data(), sizeof header);
  if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION) return refuse("it is not a Detour tile");
  if (packed_tile_size(header) != tile.size()) return refuse("its size does not match its counts");
  auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
  if (!data) return refuse("there is no memory for it");
  std::memcpy(data, tile.data(), tile.size());  // Detour's allocation is aligned for the arrays checked in place
  if (const std::string problem = tile_problem(data); !problem.empty()) {
    dtFree(data);
    return refuse(problem);
  }
  if (!adopt(data, static_cast<int>(tile.size()), settings, /*quiet=*/true)) return refuse("Detour cannot use it");
  return true;
}

std::vector<uint8_t> NavWorld::tile_data() const {
  finish_step();
  if (!dt_) return {};
  const dtNavMesh& mesh = *dt_->mesh;
  for (int i = 0; i < mesh.getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh.getTile(i);
    if (tile && tile->header && tile->data) return std::vector<uint8_t>(tile->data, tile->data + tile->dataSize);
  }
  return {};
}

// Takes ownership of `data` (one packed Detour tile) and sets up the query and crowd on it.
bool NavWorld::adopt(unsigned char* data, int data_size, const NavBuildSettings& settings, bool quiet) {
  auto fail = [quiet](const std::string& why) {
    if (!quiet) debug_log("Navmesh build failed: " + why);
    return false;
  };
  auto dt = std::make_unique<Detour>();
  dt->mesh.reset(dtAllocNavMesh());
  if (!dt->mesh || dtStatusFailed(dt->mesh->init(data, data_size, DT_TILE_FREE_DATA))) {
    dtFree(data);  // init failed, so the mesh did not take ownership
    return fail("could not load the navmesh");
  }
  dt->query.reset(dtAllocNavMeshQuery());
  if (!dt->query || dtStatusFailed(dt->query->init(dt->mesh.get(), kQueryNodes)))
    return fail("could not create the query");
  dt->crowd.reset(dtAllocCrowd());
  if (!dt->crowd || !dt->crowd->init(std::max(1, settings.max_agents), settings.max_agent_radius, dt->mesh.get()))
    return fail("could not create the crowd");
  dt->filter.setIncludeFlags(kWalkableFlag);
  dt->filter.setExcludeFlags(0);
  dtVcopy(dt->half_extents, ptr(settings.query_half_extents));
  dt->crowd->getEditableFilter(0)->setIncludeFlags(kWalkableFlag);

  // Medium-quality adaptive sampling: enough for pursuit, affordable for hundreds of agents.
  dtObstacleAvoidanceParams avoid = *dt->crowd->getObstacleAvoidanceParams(0);
  avoid.adaptiveDivs = 5;
  avoid.adaptiveRings = 2;
  avoid.adaptiveDepth = 2;
  dt->crowd->setObstacleAvoidanceParams(kFullAvoidance, &avoid);
  // Far from the player one ring, one pass: a quarter of the samples.
  avoid.adaptiveRings = 1;
  avoid.adaptiveDepth = 1;
  dt->crowd->setObstacleAvoidanceParams(kFarAvoidance, &avoid);

  dt_ = std::move(dt);
  for (Slot& s : slots_.live()) place_in_crowd(s);
  return true;
}

bool NavWorld::has_mesh() const {
  finish_step();
  return dt_ != nullptr;
}

void NavWorld::clear_mesh() {
  finish_step();
  if (!dt_) return;
  for (Slot& s : slots_.live()) {
    if (s.crowd_index < 0) continue;
    s.position = vec(dt_->crowd->getAgent(s.crowd_index)->npos);
    s.crowd_index = -1;
  }
  dt_.reset();
}

int NavWorld::polygon_count() const {
  finish_step();
  if (!dt_) return 0;
  const dtNavMesh& mesh = *dt_->mesh;
  int count = 0;
  for (int i = 0; i < mesh.getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh.getTile(i);
    if (tile && tile->header) count += tile->header->polyCount;
  }
  return count;
}

std::vector<glm::vec3> NavWorld::polygon_edges() const {
  finish_step();
  std::vector<glm::vec3> out;
  if (!dt_) return out;
  const dtNavMesh& mesh = *dt_->mesh;
  for (int i = 0; i < mesh.getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh.getTile(i);
    if (!tile || !tile->header) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      if (poly.getType() != DT_POLYTYPE_GROUND) continue;
      for (int v = 0; v < poly.vertCount; ++v) {
        const float* a = &tile->verts[poly.verts[v] * 3];
        const float* b = &tile->verts[poly.verts[(v + 1) % poly.vertCount] * 3];
        out.emplace_back(a[0], a[1], a[2]);
        out.emplace_back(b[0], b[1], b[2]);
      }
    }
  }
  return out;
}

// ------------------------------------------------------------------ agents

NavWorld::Slot* NavWorld::slot(AgentId id) { return slots_.get(id); }

const NavWorld::Slot* NavWorld::slot(AgentId id) const { return const_cast<NavWorld*>(this)->slot(id); }

bool NavWorld::is_valid(AgentId id) const {
  finish_step();
  return slot(id) != nullptr;
}

AgentId NavWorld::add_agent(glm::vec3 position, const NavAgentParams& params) {
  finish_step();
  const AgentId id = slots_.add();
  Slot& s = *slots_.get(id);
  s = Slot{};
  s.params = params;
  s.position = position;
  place_in_crowd(s);
  return id;
}

void NavWorld::place_in_crowd(Slot& s) {
  s.crowd_index = -1;
  s.applied_max_speed = -1.0f;
  s.remaining_fresh = false;
  s.end_poly = 0;  // a clamp belongs to the mesh it was made on
  if (!dt_) return;
  glm::vec3 at = nearest_on_mesh(s.position).value_or(s.position);
  dtCrowdAgentParams p{};
  p.radius = s.params.radius;
  p.height = s.params.height;
  p.maxAcceleration = s.params.acceleration;
  p.maxSpeed = s.params.speed;
  p.collisionQueryRange = s.params.radius * 12.0f;
  p.pathOptimizationRange = s.params.radius * 30.0f;
  p.separationWeight = 2.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = kFullAvoidance;
  p.queryFilterType = 0;
  s.crowd_index = dt_->crowd->addAgent(ptr(at), &p);
  if (s.crowd_index < 0) {
    debug_log("Navigation crowd is full (" + std::to_string(settings_.max_agents) + " agents)");
    return;
  }
  s.applied_max_speed = p.maxSpeed;
  if (s.has_destination) request_path(s);
}

void NavWorld::remove_agent(AgentId id) {
  finish_step();
  Slot* s = slot(id);
  if (!s) return;
  if (dt_ && s->crowd_index >= 0) dt_->crowd->removeAgent(s->crowd_index);
  s->crowd_index = -1;
  slots_.remove(id);
}

// ------------------------------------------------------------ destinations

bool NavWorld::set_destination(AgentId id, glm::vec3 point) {
  finish_step();
  Slot* s = slot(id);
  if (!s || !dt_ || s->crowd_index < 0) return false;
  if (dt_->crowd->getAgent(s->crowd_index)->state == DT_CROWDAGENT_STATE_INVALID) return false;
  const std::optional<glm::vec3> on_mesh = nearest_on_mesh(point);
  if (!on_mesh) return false;
  const bool first = !s->has_destination;
  s->has_destination = true;
  s->destination = *on_mesh;
  if (first) {
    request_path(*s);
  } else {
    follow_destination(*s);
  }
  return true;
}

void NavWorld::request_path(Slot& s) {
  dtPolyRef ref = 0;
  float nearest[3];
  const float* target = ptr(s.destination);
  if (dtStatusFailed(dt_->find_nearest(target, &ref, nearest)) || !ref)
    return;
  dt_->crowd->requestMoveTarget(s.crowd_index, ref, target);
  s.planned = s.destination;
  s.since_request = 0.0f;
  s.remaining_fresh = false;
}

// A pursued destination moves a little every frame. Asking Detour for a new
// path each time would restart its search every frame (long paths would never
// finish), so small moves slide the corridor's end after the destination and
// a full search happens only on a jump, when sliding is blocked for a while,
// or when the crowd gave up on the target.
void NavWorld::follow_destination(Slot& s) {
  dtCrowdAgent* ag = dt_->crowd->getEditableAgent(s.crowd_index);
  const float moved = glm::distance(s.destination, s.planned);
  if (ag->targetState == DT_CROWDAGENT_TARGET_NONE || ag->targetState == DT_CROWDAGENT_TARGET_FAILED ||
      ag->targetState == DT_CROWDAGENT_TARGET_VELOCITY) {
    request_path(s);
    return;
  }
  if (moved < 1e-3f) return;
  if (moved > kReplanJump) {
    request_path(s);
    return;
  }
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return;  // a search is running; catch up once it lands
  const bool was_complete = ag->corridor.getLastPoly() == ag->targetRef;
  if (was_complete && ag->corridor.moveTargetPosition(ptr(s.destination), dt_->query.get(), &dt_->filter)) {
    // Blocked slides stop short at a wall; the corridor still ends on a real
    // point, and the interval below searches the rest.
    ag->targetRef = ag->corridor.getLastPoly();
    dtVcopy(ag->targetPos, ag->corridor.getTarget());
    s.remaining_fresh = false;
    if (horizontal_distance(vec(ag->corridor.getTarget()), s.destination) < 0.01f) {
      dtVcopy(ag->targetPos, ptr(s.destination));
      s.planned = s.destination;
      return;
    }
  }
  if (s.since_request >= kReplanInterval) request_path(s);
}

void NavWorld::reset_path(AgentId id) {
  finish_step();
  Slot* s = slot(id);
  if (!s) return;
  s->has_destination = false;
  s->remaining_fresh = false;
  if (dt_ && s->crowd_index >= 0) dt_->crowd->resetMoveTarget(s->crowd_index);
}

bool NavWorld::has_path(AgentId id) const {
  finish_step();
  const Slot* s = slot(id);
  return s && has_path(*s);
}

bool NavWorld::has_path(const Slot& s) const {
  if (!dt_ || s.crowd_index < 0 || !s.has_destination) return false;
  const unsigned char state = dt_->crowd->getAgent(s.crowd_index)->targetState;
  return state != DT_CROWDAGENT_TARGET_NONE && state != DT_CROWDAGENT_TARGET_FAILED &&
         state != DT_CROWDAGENT_TARGET_VELOCITY;
}

bool NavWorld::path_pending(AgentId id) const {
  finish_step();
  if (!has_path(id)) return false;
  const dtCrowdAgent* ag = dt_->crowd->getAgent(slot(id)->crowd_index);
  return ag->targetState != DT_CROWDAGENT_TARGET_VALID && !ag->targetReplan;
}

bool NavWorld::is_partial(AgentId id) const {
  finish_step();
  if (!has_path(id) || path_pending(id)) return false;
  // The crowd's own flag drops back to false while it re-plans; the corridor
  // ending short of the target polygon is the lasting sign.
  const dtCrowdAgent* ag = dt_->crowd->getAgent(slot(id)->crowd_index);
  return ag->corridor.getLastPoly() != ag->targetRef;
}

glm::vec3 NavWorld::destination(AgentId id) const {
  finish_step();
  const Slot* s = slot(id);
  return s && s->has_destination ? s->destination : glm::vec3(0.0f);
}

// ---------------------------------------------------------- agent readings

glm::vec3 NavWorld::desired_velocity(AgentId id) const {
  finish_step();
  const Slot* s = slot(id);
  if (!s || !has_path(*s)) return glm::vec3(0.0f);
  if (remaining_within(*s, arrival_distance(*s))) return glm::vec3(0.0f);
  return vec(dt_->crowd->getAgent(s->crowd_index)->nvel);
}

glm::vec3 NavWorld::velocity(AgentId id) const {
  finish_step();
  const Slot* s = slot(id);
  if (!s || !dt_ || s->crowd_index < 0) return glm::vec3(0.0f);
  return vec(dt_->crowd->getAgent(s->crowd_index)->vel);
}

glm::vec3 NavWorld::position(AgentId id) const {
  finish_step();
  const Slot* s = slot(id);
  if (!s) return glm::vec3(0.0f);
  if (!dt_ || s->crowd_index < 0) return s->position;
  return vec(dt_->crowd->getAgent(s->crowd_index)->npos);
}

glm::vec3 NavWorld::next_position(AgentId id) const {
  finish_step();
  if (!has_path(id)) return position(id);
  const dtCrowdAgent* ag = dt_->crowd->getAgent(slot(id)->crowd_index);
  if (ag->ncorners > 0) return vec(ag->cornerVerts);
  return vec(ag->corridor.getTarget());
}

float NavWorld::remaining_distance(AgentId id) const {
  finish_step();
  const Slot* s = slot(id);
  return s ? remaining_distance(*s) : kNoDistance;
}

float NavWorld::remaining_distance(const Slot& s) const {
  if (!has_path(s)) return kNoDistance;
  if (!s.remaining_fresh || !s.remaining_exact) {
    s.remaining = measure_remaining(s);
    s.remaining_fresh = true;
    s.remaining_exact = true;
  }
  return s.remaining;
}

bool NavWorld::remaining_within(AgentId id, float metres) const {
  finish_step();
  const Slot* s = slot(id);
  return s ? remaining_within(*s, metres) : kNoDistance <= metres;
}

bool NavWorld::remaining_within(const Slot& s, float metres) const {
  if (!has_path(s)) return kNoDistance <= metres;
  if (!s.remaining_fresh) {
    s.remaining = remaining_floor(s);
    s.remaining_fresh = true;
    s.remaining_exact = false;
  }
  if (!s.remaining_exact && s.remaining > metres) return false;  // the walk is longer still
  return remaining_distance(s) <= metres;
}

// A length the straight path over the corridor cannot be below, without
// walking it: the walk runs from the start clamped into the first polygon to
// the end clamped into the last (or, cut short, to the corridor's end; or,
// when Detour refuses, it is the straight gap), and no chain of legs is
// shorter than the line between its ends. A little is taken off for the
// rounding of the legs' sum.
float NavWorld::remaining_floor(const Slot& s) const {
  const dtPathCorridor& corridor = dt_->crowd->getAgent(s.crowd_index)->corridor;
  if (corridor.getPathCount() == 0) return kNoDistance;
  const float* pos = corridor.getPos();
  const float* end = corridor.getTarget();
  float shortest = dtVdist(pos, end);
  if (s.end_poly != corridor.getLastPoly() || std::memcmp(s.end_at, end, sizeof s.end_at) != 0) {
    s.end_poly = corridor.getLastPoly();
    dtVcopy(s.end_at, end);
    s.end_status = dt_->query->closestPointOnPolyBoundary(s.end_poly, end, s.end_clamped);
  }
  float first[3];
  if (dtStatusSucceed(s.end_status) &&
      dtStatusSucceed(dt_->query->closestPointOnPolyBoundary(corridor.getFirstPoly(), pos, first)))
    shortest = std::min({shortest, dtVdist(first, s.end_clamped), dtVdist(first, end)});
  return shortest * (1.0f - 1e-4f);
}

// Straight path over the whole corridor: the crowd itself only keeps the next
// few corners. While a search runs the corridor ends early; the straight gap
// from there to the destination keeps the estimate from reading "arrived".
float NavWorld::measure_remaining(const Slot& s) const {
  const dtCrowdAgent* ag = dt_->crowd->getAgent(s.crowd_index);
  const dtPathCorridor& corridor = ag->corridor;
  if (corridor.getPathCount() == 0) return kNoDistance;
  float corners[kMaxStraightCorners * 3];
  int count = 0;
  const dtStatus status = dt_->query->findStraightPath(corridor.getPos(), corridor.getTarget(), corridor.getPath(),
                                                       corridor.getPathCount(), corners, nullptr, nullptr, &count,
                                                       kMaxStraightCorners, 0);
  if (dtStatusFailed(status) || count == 0) return glm::distance(vec(corridor.getPos()), vec(corridor.getTarget()));
  float total = 0.0f;
  for (int i = 1; i < count; ++i) total += dtVdist(&corners[(i - 1) * 3], &corners[i * 3]);
  if (dtStatusDetail(status, DT_BUFFER_TOO_SMALL))
    total += dtVdist(&corners[(count - 1) * 3], corridor.getTarget());
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID && !ag->targetReplan)
    total += dtVdist(corridor.getTarget(), ag->targetPos);
  return total;
}

// The crowd steers agents a radius clear of the mesh border, so a path end
// closer to a wall than that (a partial path always ends on the border) is
// reached only to within the missing clearance; the agent counts as arrived
// there instead of pacing along the wall.
float NavWorld::arrival_distance(const Slot& s) const {
  const dtCrowdAgent* ag = dt_->crowd->getAgent(s.crowd_index);
  const glm::vec3 end = vec(ag->corridor.getTarget());
  if (end != s.tolerance_for) {
    s.tolerance_for = end;
    s.end_tolerance = 0.0f;
    const float radius = s.params.radius;
    float clearance = radius;
    float hit_pos[3], hit_normal[3];
    if (ag->corridor.getPathCount() > 0 &&
        dtStatusSucceed(dt_->query->findDistanceToWall(ag->corridor.getLastPoly(), ptr(end), radius, &dt_->filter,
                                                       &clearance, hit_pos, hit_normal)))
      s.end_tolerance = std::max(0.0f, radius - clearance) + 0.05f;
  }
  return std::max(s.params.stopping_distance, s.end_tolerance);
}

float NavWorld::stopping_distance(AgentId id) const {
  finish_step();
  const Slot* s = slot(id);
  return s ? s->params.stopping_distance : 0.0f;
}

void NavWorld::set_stopping_distance(AgentId id, float metres) {
  finish_step();
  if (Slot* s = slot(id)) s->params.stopping_distance = std::max(0.0f, metres);
}

const NavAgentParams& NavWorld::params(AgentId id) const {
  finish_step();
  static const NavAgentParams kNone{};
  const Slot* s = slot(id);
  return s ? s->params : kNone;
}

void NavWorld::set_params(AgentId id, const NavAgentParams& params) {
  finish_step();
  Slot* s = slot(id);
  if (!s) return;
  s->params = params;
  if (!dt_ || s->crowd_index < 0) return;
  dtCrowdAgentParams p = dt_->crowd->getAgent(s->crowd_index)->params;
  p.radius = params.radius;
  p.height = params.height;
  p.maxAcceleration = params.acceleration;
  p.maxSpeed = params.speed;
  p.collisionQueryRange = params.radius * 12.0f;
  p.pathOptimizationRange = params.radius * 30.0f;
  dt_->crowd->updateAgentParameters(s->crowd_index, &p);
  s->applied_max_speed = p.maxSpeed;
}

// ------------------------------------------------------- moving the agent

bool NavWorld::warp(AgentId id, glm::vec3 position) {
  finish_step();
  Slot* s = slot(id);
  return s && warp(*s, position);
}

bool NavWorld::warp(Slot& slot, glm::vec3 position) {
  Slot* s = &slot;
  s->position = position;
  if (!dt_ || s->crowd_index < 0) return false;
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(dt_->find_nearest(ptr(position), &ref, nearest)) || !ref)
    return false;
  // The crowd has no teleport: restart the agent's corridor where it lands.
  dtCrowdAgent* ag = dt_->crowd->getEditableAgent(s->crowd_index);
  ag->corridor.reset(ref, nearest);
  ag->boundary.reset();
  ag->state = DT_CROWDAGENT_STATE_WALKING;
  ag->topologyOptTime = 0.0f;
  ag->targetReplanTime = 0.0f;
  ag->nneis = 0;
  ag->ncorners = 0;
  dtVcopy(ag->npos, nearest);
  dtVset(ag->dvel, 0, 0, 0);
  dtVset(ag->nvel, 0, 0, 0);
  dtVset(ag->vel, 0, 0, 0);
  ag->desiredSpeed = 0.0f;
  s->remaining_fresh = false;
  if (s->has_destination) request_path(*s);
  return true;
}

// Root motion moves the object a little each frame; sliding the corridor's
// start keeps the path and clamps the agent to the walkable surface (the mesh
// height is taken, the object's may differ). Detour's slide visits only a few
// polygons, so a move it cannot follow is treated as a teleport.
void NavWorld::set_position(AgentId id, glm::vec3 position) {
  finish_step();
  if (Slot* s = slot(id)) drag(*s, position);
}

void NavWorld::drag(Slot& slot, glm::vec3 position) {
  Slot* s = &slot;
  s->position = position;
  if (!dt_ || s->crowd_index < 0) return;
  dtCrowdAgent* ag = dt_->crowd->getEditableAgent(s->crowd_index);
  if (ag->state != DT_CROWDAGENT_STATE_WALKING || ag->corridor.getPathCount() == 0) {
    warp(*s, position);
    return;
  }
  ag->corridor.movePosition(ptr(position), dt_->query.get(), &dt_->filter);
  const glm::vec3 reached = vec(ag->corridor.getPos());
  if (horizontal_distance(reached, position) > s->params.radius + 0.5f) {
    warp(*s, position);
    return;
  }
  dtVcopy(ag->npos, ag->corridor.getPos());
  s->remaining_fresh = false;
}

// --------------------------------------------------------------- stepping

// Detour only slows down at the very end of a path; our agents brake so they
// come to rest at their stopping distance: speed <= sqrt(2 a d) with d the
// distance still to go before the stopping point.
void NavWorld::apply_speed_limit(Slot& s) {
  float cap = s.params.speed;
  // Farther than the braking distance from the stopping point the cap is the
  // full speed, which needs no exact measure of the way left (the arrival
  // distance is the stopping distance or at most a radius and a bit).
  const float arrival_at_most = std::max(s.params.stopping_distance, s.params.radius + 0.05f);
  const float braking = s.params.acceleration > 0.0f ? cap * cap / (2.0f * s.params.acceleration) : 0.0f;
  if (s.has_destination && remaining_within(s, (arrival_at_most + braking) * 1.001f + 1e-3f)) {
    const float remaining = remaining_distance(s);
    if (std::isfinite(remaining)) {
      const float to_go = remaining - arrival_distance(s);
      if (to_go <= 0.0f) {
        cap = 0.0f;
      } else if (s.params.acceleration > 0.0f) {
        cap = std::min(cap, std::sqrt(2.0f * s.params.acceleration * to_go));
      }
    }
  }
  if (std::abs(cap - s.applied_max_speed) < 1e-4f) return;
  dtCrowdAgentParams p = dt_->crowd->getAgent(s.crowd_index)->params;
  p.maxSpeed = cap;
  dt_->crowd->updateAgentParameters(s.crowd_index, &p);
  s.applied_max_speed = cap;
}

void NavWorld::coast(Slot& s, float dt) {
  s.resting = false;
  dtCrowdAgent* ag = dt_->crowd->getEditableAgent(s.crowd_index);
  ag->active = true;
  if (ag->state != DT_CROWDAGENT_STATE_WALKING || ag->corridor.getPathCount() == 0) return;
  float next[3];
  dtVmad(next, ag->npos, ag->vel, dt);
  ag->corridor.movePosition(next, dt_->query.get(), &dt_->filter);
  dtVcopy(ag->npos, ag->corridor.getPos());
}

// Avoidance sampling is most of the crowd's cost; agents far from the
// player get the cheaper settings, those near it (where the player sees them
// jostle) the full ones.
void NavWorld::apply_avoidance_quality(Slot& s) {
  const dtCrowdAgent* ag = dt_->crowd->getAgent(s.crowd_index);
  const float range = kFullAvoidanceRange;
  const bool far = focus_ && glm::dot(vec(ag->npos) - *focus_, vec(ag->npos) - *focus_) > range * range;
  const unsigned char want = far ? kFarAvoidance : kFullAvoidance;
  if (ag->params.obstacleAvoidanceType == want) return;
  dtCrowdAgentParams p = ag->params;
  p.obstacleAvoidanceType = want;
  dt_->crowd->updateAgentParameters(s.crowd_index, &p);
}

void NavWorld::update(float dt) {
  finish_step();
  step(dt, {});
}

// The worker pays once the crowd is big: then its step and the drags, which
// read and write only this world, run there while the caller goes on, and
// every other call waits for them first.
void NavWorld::start_update(float dt, const std::vector<NavDrag>& drags) {
  finish_step();
  const int agents = static_cast<int>(slots_.live_count());
  // Without threads (the web) the automatic choice is the inline step, which the worker's equals.
  const bool on_worker = stepping_ == NavStepping::Worker ||
                         (stepping_ == NavStepping::Automatic && WorkerThread::kConcurrent &&
                          agents >= kWorkerMinAgents);
  if (!on_worker || !dt_ || dt <= 0.0f) {
    step(dt, drags);
    return;
  }
  if (!worker_) worker_ = std::make_unique<WorkerThread>();
  drags_ = drags;  // into the kept list: no allocation once it has grown
  // The step rounds as it would here: the caller's floating-point modes go with it.
  std::fegetenv(&float_modes_);
  stepping_on_worker_ = true;
  ++steps_on_worker_;
  worker_->submit([this, dt] {
    std::fesetenv(&float_modes_);
    step(dt, drags_);
  });
}

void NavWorld::finish_step() const {
  if (!stepping_on_worker_) return;
  worker_->drain();
  stepping_on_worker_ = false;
}

void NavWorld::set_stepping(NavStepping stepping) {
  finish_step();
  stepping_ = stepping;
}

void NavWorld::set_focus(std::optional<glm::vec3> point) {
  finish_step();
  focus_ = point;
}

void NavWorld::step(float dt, const std::vector<NavDrag>& drags) {
  if (dt_ && dt > 0.0f) crowd_step(dt);
  for (const NavDrag& d : drags)
    if (Slot* s = slot(d.id)) drag(*s, d.position);
}

// Agents far from the focus are steered every other step; in between they
// keep their velocity (the crowd leaves them out, so nearer agents do not
// wait on them). Far agents all rest on the same steps, so they still see
// each other whenever they are steered.
void NavWorld::crowd_step(float dt) {
  const bool far_rest = focus_ && (steps_++ & 1) == 1;
  for (Slot& s : slots_.live()) {
    if (s.crowd_index < 0) continue;
    apply_speed_limit(s);
    apply_avoidance_quality(s);
    dtCrowdAgent* ag = dt_->crowd->getEditableAgent(s.crowd_index);
    s.resting = far_rest && ag->params.obstacleAvoidanceType == kFarAvoidance;
    if (s.resting) ag->active = false;
  }
  dt_->crowd->update(dt, nullptr);
  for (Slot& s : slots_.live()) {
    if (s.crowd_index < 0) continue;
    if (s.resting) coast(s, dt);
    s.remaining_fresh = false;
    s.since_request += dt;
    if (s.has_destination && s.destination != s.planned) follow_destination(s);
  }
}

// ---------------------------------------------------------------- queries

std::optional<glm::vec3> NavWorld::closest_point_on_mesh(glm::vec3 point) const {
  finish_step();
  return nearest_on_mesh(point);
}

std::optional<glm::vec3> NavWorld::nearest_on_mesh(glm::vec3 point) const {
  if (!dt_) return std::nullopt;
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(dt_->find_nearest(ptr(point), &ref, nearest)) || !ref)
    return std::nullopt;
  return vec(nearest);
}

NavRayHit NavWorld::raycast(glm::vec3 from, glm::vec3 to) const {
  finish_step();
  NavRayHit result;
  result.point = to;
  if (!dt_) return result;
  dtPolyRef start = 0;
  float start_pos[3];
  if (dtStatusFailed(dt_->find_nearest(ptr(from), &start, start_pos)) || !start)
    return result;
  float t = 0.0f;
  float normal[3];
  dtPolyRef visited[64];
  int nvisited = 0;
  if (dtStatusFailed(dt_->query->raycast(start, start_pos, ptr(to), &dt_->filter, &t, normal, visited, &nvisited, 64)))
    return result;
  if (t < 1.0f) {
    result.hit = true;
    result.point = vec(start_pos) + (to - vec(start_pos)) * t;
  }
  return result;
}

std::vector<glm::vec3> NavWorld::find_path(glm::vec3 from, glm::vec3 to) const {
  finish_step();
  std::vector<glm::vec3> points;
  if (!dt_) return points;
  const float* ext = ptr(settings_.query_half_extents);
  dtPolyRef start = 0, end = 0;
  float start_pos[3], end_pos[3];
  if (dtStatusFailed(dt_->query->findNearestPoly(ptr(from), ext, &dt_->filter, &start, start_pos)) || !start ||
      dtStatusFailed(dt_->query->findNearestPoly(ptr(to), ext, &dt_->filter, &end, end_pos)) || !end)
    return points;
  constexpr int kMaxPolys = 512;
  dtPolyRef polys[kMaxPolys];
  int npolys = 0;
  if (dtStatusFailed(dt_->query->findPath(start, end, start_pos, end_pos, &dt_->filter, polys, &npolys, kMaxPolys)) ||
      npolys == 0)
    return points;
  // A partial path ends in the polygon nearest the goal: aim at the closest point in it.
  if (polys[npolys - 1] != end) dt_->query->closestPointOnPoly(polys[npolys - 1], end_pos, end_pos, nullptr);
  float corners[kMaxStraightCorners * 3];
  int count = 0;
  dt_->query->findStraightPath(start_pos, end_pos, polys, npolys, corners, nullptr, nullptr, &count,
                               kMaxStraightCorners, 0);
  for (int i = 0; i < count; ++i) points.push_back(vec(&corners[i * 3]));
  return points;
}

}  // namespace sky
