#include "app/pages/main_page.h"

#include "app/state/app_context.h"

#include "app/managers/sound_manager.h"
#include "app/pages/competition_page01.h"
#include "app/untils/my_consts.h"

MainPage::MainPage(app::AppContext& context)
    : Page(context.scheduler()), board_(new CompetitionPage01(context, this)) {}

void MainPage::soundsPreload() {
  MyConsts::sounds().preloadAll();
}

void MainPage::onOpen() {
  soundsPreload();
  board_->open();
}

void MainPage::onClose() {
  // The sounds stay: the camera pages opened from the boards play them long after the navigator's
  // history limit has closed this page. They belong to the application context.
  board_->close();
}

void MainPage::onLayout(QSizeF viewSize) {
  board_->setViewSize(viewSize);
}
