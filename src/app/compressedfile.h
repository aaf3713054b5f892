#pragma once

namespace zv {

struct AppContext;
class ProjectFiles;

// 打开压缩工程文件: expands a chosen .zrv into the work folder and opens the copy as the project.
void OpenCompressedProject(AppContext& ctx, ProjectFiles& projectFiles);
// 压缩工程文件: writes the open project into a chosen .zrv and reopens the project.
void CompressProject(AppContext& ctx, ProjectFiles& projectFiles);

}  // namespace zv
