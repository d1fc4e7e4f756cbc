// Resource ids of the job page (rudizodiv.vrc).
#pragma once

enum JobPageResourceId {
    IDD_JOB_PAGE = 257,
    IDC_JOB_NAME = 6840,
    IDC_JOB_TYPE = 6841,
    IDC_JOB_LOCATION = 6842,
    IDS_JOB_TYPE_SURVEY = 6843, // the five job kinds' types follow in kind order
};
