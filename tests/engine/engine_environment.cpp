// The program folder of the engine tests is a temporary folder, so that a preview's files and
// the fallback save folder never land beside the test program.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class ProgramFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        home_ = std::make_unique<QTemporaryDir>();
        setenv("HARVELLA_HOME", home_->path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override { home_.reset(); }

private:
    std::unique_ptr<QTemporaryDir> home_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new ProgramFolderEnvironment);

} // namespace
