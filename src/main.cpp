// 晴川历: identity and the embedded page build in, the application out.
#include "core/assets.h"
#include "core/build_config.h"
#include "gtk/app.h"

qingchuan::core::AssetTable page_assets();  // generated from ui/dist by embed-assets

int main(int argc, char** argv) {
  using namespace qingchuan;
  const core::AppInfo info{std::string(build::kProductName), std::string(build::kVersion),
                           std::string(build::kIdentifier)};
  return gtk::run(info, page_assets(), argc, argv);
}
