#pragma once

namespace zv {

struct AppContext;
class ProjectFiles;

// 压缩工程数据库 and 修复工程数据库 on a chosen database file, through the work folder.
void CompactDatabase(AppContext& ctx, ProjectFiles& projectFiles);
void RepairDatabase(AppContext& ctx, ProjectFiles& projectFiles);

}  // namespace zv
