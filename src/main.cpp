// 晴川历: identity and the embedded page build in, the application out.
#include "core/app_info.h"
#include "core/assets.h"
#include "gtk/app.h"

qingchuan::core::AssetTable page_assets();  // generated from ui/dist by embed-assets

int main(int argc, char** argv) {
  using namespace qingchuan;
  const auto info = core::built_app_info();
  return gtk::run(info, page_assets(), argc, argv);
}
