#include "zo/ui/gpu_adapters.h"

#include <gtest/gtest.h>

#include "zo/platform/soft_gpu_device.h"
#include "zo/ui/gpu_capabilities_fill.h"
#include "zo/ui/gpu_platform.h"

namespace zo::gpu {
namespace {

AdapterDescription Adapter(uint64_t registry, uint32_t vendor, uint32_t device, AdapterKind kind = AdapterKind::Discrete) {
  AdapterDescription a;
  a.registryId = registry;
  a.vendorId = vendor;
  a.deviceId = device;
  a.kind = kind;
  a.name = "Card " + std::to_string(registry);
  return a;
}

TEST(GpuAdaptersTest, TheSoftwareDeviceIsTheOneUsableAdapter) {
  const auto adapters = GpuPlatform::EnumerateAdapters();
  ASSERT_EQ(adapters.size(), 1u);
  EXPECT_EQ(adapters[0].index, 0);
  EXPECT_EQ(adapters[0].name, "CPU (software)");
  EXPECT_EQ(adapters[0].kind, AdapterKind::Integrated);
  EXPECT_EQ(adapters[0].registryId, zo::platform::kSoftGpuRegistryId);
  EXPECT_GT(adapters[0].sharedMemory, 0u);
  EXPECT_EQ(adapters[0].dedicatedMemory, 0u);
  EXPECT_EQ(AutomaticAdapter(adapters, {}, AdapterKind::Discrete), 0);
  EXPECT_EQ(FindAdapter(adapters, IdentityOf(adapters[0])), 0);

  zo::platform::ScopedSoftGpuSystemDevice none(nullptr);
  EXPECT_TRUE(GpuPlatform::EnumerateAdapters().empty());
  EXPECT_EQ(AutomaticAdapter({}, {}, AdapterKind::Discrete), -1);
}

TEST(GpuAdaptersTest, CapabilitiesFollowTheDeviceFamilies) {
  GpuCapabilities modern;
  FillCapabilities(*zo::platform::SoftGpuDevice::Create(), modern);
  EXPECT_EQ(modern.Summary(), "CPU (software) (Integrated), driver unknown, FL 12_0, SM 6.6, binding tier 3, UMA");
  EXPECT_TRUE(modern.UnmetRequirements().empty());
  EXPECT_EQ(modern.maxTextureDimension, 16384u);
  EXPECT_EQ(modern.videoQueueCount, 2u);

  zo::platform::SoftGpuDeviceOptions old;
  old.families = {1001};
  old.unifiedMemory = false;
  old.workingSetBytes = 4096;
  GpuCapabilities legacy;
  FillCapabilities(*zo::platform::SoftGpuDevice::Create(old), legacy);
  EXPECT_EQ(legacy.maxTextureDimension, 8192u);
  EXPECT_EQ(legacy.dedicatedMemory, 4096u);
  const std::vector<std::string> expected = {
      "Direct3D feature level 12_0 is required; this adapter reports 11_0.",
      "Shader Model 6.6 is required; this adapter reports 6.0.",
      "Resource Binding Tier 2 is required; this adapter reports tier 1.",
      "Root Signature 1.1 is required and is not supported.",
  };
  EXPECT_EQ(legacy.UnmetRequirements(), expected);
}

TEST(GpuAdaptersTest, SummaryAndRequirementEdges) {
  GpuCapabilities caps;
  caps.name = "X";
  caps.featureLevelMajor = 12;
  caps.shaderModelMajor = 6;
  caps.shaderModelMinor = 5;
  caps.bindingTier = 2;
  caps.rootSignature11 = true;
  EXPECT_EQ(caps.Summary(), "X (Unknown), driver unknown, FL 12_0, SM 6.5, binding tier 2, system D3D12 runtime");
  ASSERT_EQ(caps.UnmetRequirements().size(), 1u);
  EXPECT_EQ(caps.UnmetRequirements()[0], "Shader Model 6.6 is required; this adapter reports 6.5.");
  caps.shaderModelMinor = 6;
  EXPECT_TRUE(caps.UnmetRequirements().empty());
  caps.driverVersion = "31.0";
  caps.kind = AdapterKind::Software;
  caps.ownRuntime = true;
  EXPECT_EQ(caps.Summary(), "X (Software), driver 31.0, FL 12_0, SM 6.6, binding tier 2");
  EXPECT_STREQ(ToString(static_cast<AdapterKind>(9)), "Unknown");
  EXPECT_STREQ(ToString(VideoCodec::Hevc10), "HEVC 10-bit");
  EXPECT_STREQ(ToString(static_cast<VideoCodec>(9)), "Unknown");
  caps.decodeCodecs = {VideoCodec::Av1_8};
  EXPECT_TRUE(caps.SupportsDecode(VideoCodec::Av1_8));
  EXPECT_FALSE(caps.SupportsEncode(VideoCodec::Av1_8));
}

TEST(GpuAdaptersTest, IdentityKeepsOnlyValidLocations) {
  AdapterDescription a = Adapter(5, 0x10de, 0x2204);
  a.pciBus = 256;
  a.pciDevice = 0;
  a.pciFunction = 0;
  AdapterIdentity id = IdentityOf(a);
  EXPECT_EQ(id.pciBus, -1);
  EXPECT_EQ(id.pciDevice, -1);
  EXPECT_EQ(id.pciFunction, -1);
  a.pciBus = 3;
  id = IdentityOf(a);
  EXPECT_EQ(id.pciBus, 3);
  EXPECT_EQ(id.registryId, 5u);
}

TEST(GpuAdaptersTest, FindAdapterSurvivesStaleRegistryIds) {
  std::vector<AdapterDescription> list = {Adapter(1, 0x8086, 0x1), Adapter(2, 0x10de, 0x2), Adapter(3, 0x10de, 0x2)};
  list[1].pciBus = 1;
  list[1].pciDevice = 0;
  list[1].pciFunction = 0;
  list[2].pciBus = 2;
  list[2].pciDevice = 0;
  list[2].pciFunction = 0;

  AdapterIdentity onlyRegistry;
  onlyRegistry.registryId = 99;
  EXPECT_EQ(FindAdapter(list, onlyRegistry), -1);
  onlyRegistry.registryId = 3;
  EXPECT_EQ(FindAdapter(list, onlyRegistry), 2);

  AdapterIdentity stale = IdentityOf(list[2]);
  stale.registryId = 77;  // changed after a restart
  EXPECT_EQ(FindAdapter(list, stale), 2);  // the remembered location wins
  stale.pciBus = -1;
  stale.pciDevice = -1;
  stale.pciFunction = -1;
  EXPECT_EQ(FindAdapter(list, stale), 1);  // else the first of the same ids

  // Registry id matches, but the location moved: found again by location.
  AdapterIdentity moved = IdentityOf(list[1]);
  moved.pciBus = 2;
  EXPECT_EQ(FindAdapter(list, moved), 2);

  // Subsystem 0 on either side is compatible.
  list[1].subsystemId = 0x1234;
  AdapterIdentity anySubsystem = IdentityOf(list[1]);
  anySubsystem.registryId = 0;
  anySubsystem.subsystemId = 0;
  EXPECT_EQ(FindAdapter(list, anySubsystem), 1);
  anySubsystem.subsystemId = 0x9999;
  EXPECT_EQ(FindAdapter(list, anySubsystem), 2);  // list[2] has subsystem 0

  // Without ids the name decides.
  AdapterIdentity byName;
  byName.name = "Card 1";
  EXPECT_EQ(FindAdapter(list, byName), 0);
  EXPECT_EQ(FindAdapter(list, AdapterIdentity{}), -1);
}

TEST(GpuAdaptersTest, SoftwareAdaptersAreNeverFoundOrChosen) {
  std::vector<AdapterDescription> list = {Adapter(7, 0x1414, 0x8c, AdapterKind::Software)};
  AdapterIdentity id;
  id.registryId = 7;
  EXPECT_EQ(FindAdapter(list, id), -1);
  EXPECT_EQ(FindAdapter(list, IdentityOf(list[0])), -1);
  EXPECT_EQ(AutomaticAdapter(list, {}, AdapterKind::Software), -1);
  list.push_back(Adapter(8, 1, 1, AdapterKind::Integrated));
  EXPECT_EQ(AutomaticAdapter(list, {}, AdapterKind::Discrete), 1);
}

TEST(GpuAdaptersTest, SoftwareSwitchReadsOnlyALeadingOne) {
  EXPECT_TRUE(SoftwareAdapterSwitchSet("1"));
  EXPECT_TRUE(SoftwareAdapterSwitchSet("10"));
  EXPECT_FALSE(SoftwareAdapterSwitchSet("0"));
  EXPECT_FALSE(SoftwareAdapterSwitchSet("yes"));
  EXPECT_FALSE(SoftwareAdapterSwitchSet(""));
  EXPECT_FALSE(SoftwareAdapterSwitchSet(nullptr));
  const bool before = GpuPlatform::SoftwareAdapterAllowed();
  GpuPlatform::SetSoftwareAdapterAllowed(true);
  EXPECT_TRUE(GpuPlatform::SoftwareAdapterAllowed());
  GpuPlatform::SetSoftwareAdapterAllowed(false);
  EXPECT_EQ(GpuPlatform::SoftwareAdapterAllowed(), before && SoftwareAdapterSwitchSet(std::getenv("ZO_GPU_ALLOW_WARP")));
}

}  // namespace
}  // namespace zo::gpu
